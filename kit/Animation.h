#pragma once

#include "Color.h"
#include "Geometry.h"

#include <functional>
#include <memory>

namespace kit {

class View;

// Block animation, as the game uses it. Properties changed inside `changes`
// (frame, bounds, alpha, transform, background colour) take their new model
// values at once; the drawn (presentation) values move from their current
// drawn values to the new ones along an ease-in-ease-out curve from
// delay to delay + duration. The completion runs once, on the main loop,
// after the last animation of this block is over (with true), or at once
// after `changes` when nothing changed. While a view animates, it and its
// subviews take no touches.
void animate(double duration, double delay, int options, const std::function<void()>& changes,
    std::function<void(bool finished)> completion = {});

// Ease-in-ease-out on normalised time, clamped to 0..1.
float easeInEaseOut(float t);

// One animated property of one view over normalised time. The start value is
// captured when the animation is created; step() clamps and applies the curve.
class PropertyAnimation {
public:
    enum class Property {
        Frame,
        Bounds,
        Alpha,
        Transform,
        BackgroundColor
    };

    struct Value {
        Rect rect;
        float alpha { 1 };
        AffineTransform transform;
        Color color;
    };

    PropertyAnimation(std::weak_ptr<View> view, Property property, Value from, Value to, double start, double duration,
        std::shared_ptr<struct AnimationGroup> group);

    // Applies the drawn value for time `now`; returns true once finished.
    bool step(double now);
    // Ends the animation at once (the view was removed): the drawn value
    // snaps to the model value.
    void cancel();
    View* view() const;
    Property property() const { return m_property; }

private:
    std::weak_ptr<View> m_view;
    Property m_property;
    Value m_from;
    Value m_to;
    double m_start { 0 };
    double m_duration { 0 };
    std::shared_ptr<struct AnimationGroup> m_group;
    bool m_done { false };
};

// Shared by the property animations of one animate() call; runs the
// completion when the last of them is over.
struct AnimationGroup {
    int pending { 0 };
    bool finished { true };
    std::function<void(bool)> completion;
    void oneDone(bool finishedNormally);
};

}
