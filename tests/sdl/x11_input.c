/* Sends real pointer input to a window through the X server's XTest
 * extension, as a person with a mouse would.
 *
 *   x11_input WINDOW_NAME COMMAND...
 *
 * Commands, in window pixels:
 *   tap X Y          press and release the left button at (X, Y)
 *   drag X1 Y1 X2 Y2 press at the first point, move in steps, release at the second
 *   wheel down|up    one notch of the wheel over the window's centre
 */
#include "x11_window.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

typedef int (*FakeMotion)(Display*, int, int, int, unsigned long);
typedef int (*FakeButton)(Display*, unsigned int, Bool, unsigned long);

static FakeMotion fakeMotion;
static FakeButton fakeButton;

static int originX, originY;

static void move_to(Display* display, int x, int y)
{
    fakeMotion(display, DefaultScreen(display), originX + x, originY + y, 0);
    XSync(display, False);
    usleep(20000);
}

static void button(Display* display, unsigned which, Bool down)
{
    fakeButton(display, which, down, 0);
    XSync(display, False);
    usleep(30000);
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: x11_input WINDOW_NAME COMMAND...\n");
        return 2;
    }
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (!xtst) {
        fprintf(stderr, "x11_input: no XTest library (%s)\n", dlerror());
        return 2;
    }
    fakeMotion = (FakeMotion)dlsym(xtst, "XTestFakeMotionEvent");
    fakeButton = (FakeButton)dlsym(xtst, "XTestFakeButtonEvent");
    Display* display = XOpenDisplay(NULL);
    if (!display || !fakeMotion || !fakeButton) {
        fprintf(stderr, "x11_input: no display or no XTest\n");
        return 2;
    }
    Window window = x11_find_window(display, DefaultRootWindow(display), argv[1]);
    if (!window) {
        fprintf(stderr, "x11_input: no window named %s\n", argv[1]);
        return 1;
    }
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &originX, &originY, &child);

    for (int i = 2; i < argc; ++i) {
        if (strcmp(argv[i], "tap") == 0 && i + 2 < argc) {
            int x = atoi(argv[i + 1]), y = atoi(argv[i + 2]);
            i += 2;
            move_to(display, x, y);
            button(display, 1, True);
            button(display, 1, False);
        } else if (strcmp(argv[i], "drag") == 0 && i + 4 < argc) {
            int x1 = atoi(argv[i + 1]), y1 = atoi(argv[i + 2]), x2 = atoi(argv[i + 3]), y2 = atoi(argv[i + 4]);
            i += 4;
            move_to(display, x1, y1);
            button(display, 1, True);
            for (int step = 1; step <= 8; ++step)
                move_to(display, x1 + (x2 - x1) * step / 8, y1 + (y2 - y1) * step / 8);
            button(display, 1, False);
        } else if (strcmp(argv[i], "wheel") == 0 && i + 1 < argc) {
            unsigned which = strcmp(argv[i + 1], "down") == 0 ? 5 : 4;
            i += 1;
            move_to(display, attributes.width / 2, attributes.height / 2);
            button(display, which, True);
            button(display, which, False);
        } else {
            fprintf(stderr, "x11_input: bad command %s\n", argv[i]);
            return 2;
        }
    }
    XCloseDisplay(display);
    return 0;
}
