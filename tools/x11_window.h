/* Finds a window on an X display by its title, for the tools that drive or
 * watch the real window (tests/sdl/x11_input.c, bench/tools/first_frame.c). */
#pragma once

#include <X11/Xlib.h>

/* The first window under `parent` (depth first) titled `name`, or 0. */
Window x11_find_window(Display* display, Window parent, const char* name);
