#pragma once

#include "Geometry.h"

namespace kit {

// What a backend hands the run loop. Touch points are in screen points.
struct Event {
    enum class Type {
        TouchBegan,
        TouchMoved,
        TouchEnded,
        TouchCancelled,
        Scroll, // wheel: delta in points, positive scrolls content up
        FocusLost, // will resign active
        FocusGained, // did become active
        Hidden, // will resign active, did enter background
        Shown, // will enter foreground, did become active
        Quit, // resign, background, terminate, then the loop returns
        Redraw, // the window's contents were lost (expose, resize)
    };
    Type type { Type::Redraw };
    Point point;
    float delta { 0 };

    static Event make(Type type, Point point = {}, float delta = 0) { return { type, point, delta }; }
};

}
