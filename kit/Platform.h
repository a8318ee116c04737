#pragma once

#include "Clock.h"
#include "Event.h"

#include <optional>
#include <string>

#include <cairo.h>

namespace kit {

// The one seam between the toolkit and the machine: the clock, waiting for
// events, the drawing surface, sound and vibration. backend/sdl and
// backend/headless implement it.
class Platform {
public:
    virtual ~Platform() = default;

    virtual const Clock& clock() const = 0;

    // Blocks until an event arrives or the clock reaches deadline (which may
    // be infinity). Returns the event, or nothing when the deadline passed.
    virtual std::optional<Event> waitEvent(double deadline) = 0;

    // Backing scale: 2 in the window, 1 or 2 headless.
    virtual float scale() const = 0;
    // Screen size in points (320 x 480).
    virtual Size screenSize() const { return { 320, 480 }; }

    // An image surface of screenSize() * scale() pixels to draw a frame into,
    // and the call that shows it. The toolkit draws only when something changed.
    virtual cairo_surface_t* beginFrame() = 0;
    virtual void endFrame() = 0;
    // Said before endFrame() of a frame of an animation: the refresh on
    // clock() that it belongs to. A window with no vertical sync of its own
    // can show each such frame a fixed while after its refresh, so that
    // frames that take more or less time to draw still come a refresh apart.
    virtual void setFrameRefresh(double refresh) { (void)refresh; }
    // True while the program is hidden (minimised): nothing fires or animates.
    virtual bool isSuspended() const { return false; }

    // Starts a .wav file playing and returns at once; sounds may overlap.
    // A missing or unreadable file plays nothing.
    virtual void playSound(const std::string& path) = 0;
    // A press, which usually brings an effect with its release: a sound
    // device that takes a moment to open can be opened now. Asked for only
    // while effects are wanted.
    virtual void prepareSound() { }
    // The phone's vibration: a short shake of the drawn screen, rumble on a
    // controller that has it.
    virtual void vibrate() = 0;
    // Horizontal offset in points of the drawn screen, for the vibration shake.
    virtual float shakeOffset() const { return 0; }
};

}
