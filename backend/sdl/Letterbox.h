#pragma once

#include "kit/Geometry.h"

namespace backend {

// Where the backing store (the screen drawn at its backing scale) goes in a
// window of any size: scaled to fit, aspect kept, centred, black bars
// around. Also maps window pixels back to screen points.
class Letterbox {
public:
    Letterbox() = default;
    // screen: in points; backingScale: pixels per point of the backing
    // store; window: in window pixels.
    Letterbox(kit::Size screen, float backingScale, int windowWidth, int windowHeight);

    // The backing store's rectangle in the window, in pixels.
    kit::Rect destination() const { return m_destination; }
    // Window pixels per backing-store pixel (1 when shown at full size).
    float scale() const { return m_scale; }
    bool isIdentity() const;

    kit::Point pointFromWindow(float x, float y) const;
    bool containsWindowPixel(float x, float y) const { return m_destination.contains({ x, y }); }

    // The window size, in pixels, that shows the backing store whole on a
    // display area of the given size: full size when it fits, otherwise
    // scaled down.
    static void fittingWindowSize(
        kit::Size screen, float backingScale, int areaWidth, int areaHeight, int& width, int& height);

private:
    kit::Size m_screen { 320, 480 };
    float m_backingScale { 2 };
    float m_scale { 1 };
    kit::Rect m_destination;
};

}
