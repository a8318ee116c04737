#pragma once

#include "Color.h"
#include "Geometry.h"

#include <functional>
#include <memory>

namespace kit {

class View;

// The timing curve of an animation.
enum class AnimationCurve {
    EaseInOut,
    EaseIn,
    EaseOut,
    Linear
};

// How animate() runs its animations; each field is one the toolkit honours,
// `{}` is ease-in-ease-out with touches blocked.
struct AnimationOptions {
    AnimationCurve curve { AnimationCurve::EaseInOut };
    // The animated views take touches while they move.
    bool allowUserInteraction { false };
};

// Block animation, as the game uses it. Properties changed inside `changes`
// (frame, bounds, alpha, transform, background colour) take their new model
// values at once; the drawn (presentation) values move from their current
// drawn values to the new ones along an ease-in-ease-out curve from
// delay to delay + duration. The completion runs once, on the main loop,
// after the last animation of this block is over (with true), or at once
// after `changes` when nothing changed. While a view animates, it and its
// subviews take no touches (unless options.allowUserInteraction).
// The completion gets false when an animation was cut short: its view was
// removed from its superview or destroyed, the property was set again
// without animation, or a newer animation of the same property took over.
// During the delay the drawn value holds its start value.
void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& changes,
    std::function<void(bool finished)> completion = {});

// Ease-in-ease-out on normalised time, clamped to 0..1.
float easeInEaseOut(float t);
// A curve applied to normalised time (clamped).
float animationCurve(AnimationCurve curve, float t);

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
        std::shared_ptr<struct AnimationGroup> group, AnimationOptions options = {});
    ~PropertyAnimation();
    PropertyAnimation(const PropertyAnimation&) = delete;
    PropertyAnimation& operator=(const PropertyAnimation&) = delete;

    // Applies the drawn value for time `now`; returns true once finished.
    bool step(double now);
    // Ends the animation at once (the view was removed): the drawn value
    // snaps to the model value.
    void cancel();
    // Ends the animation without touching the drawn value (a newer
    // animation of the same property takes over from here).
    void supersede();
    bool isDone() const { return m_done; }
    View* view() const;
    // Whether it animates `view`, or a view in the tree under `root`.
    bool animates(const View* view) const;
    bool isInTree(const View* root) const;
    Property property() const { return m_property; }
    double startTime() const { return m_start; }
    double endTime() const { return m_start + m_duration; }
    bool blocksTouches() const { return !m_options.allowUserInteraction; }

    // The value a view shows for a property: its model or its drawn one.
    static Value modelValue(const View& view, Property property);
    static Value presentationValue(const View& view, Property property);

private:
    std::weak_ptr<View> m_view;
    Property m_property;
    Value m_from;
    Value m_to;
    double m_start { 0 };
    double m_duration { 0 };
    std::shared_ptr<struct AnimationGroup> m_group;
    AnimationOptions m_options;
    bool m_done { false };

    void finish(bool finishedNormally);
    void apply(const Value& value);
};

// Shared by the property animations of one animate() call; runs the
// completion when the last of them is over.
struct AnimationGroup {
    int pending { 0 };
    bool finished { true };
    std::function<void(bool)> completion;
    // The completion is posted to the run loop, never run from inside a step.
    void oneDone(bool finishedNormally);
};

// View internals: while animate() runs its `changes`, the view setters
// record what they change here instead of moving the drawn value. Returns
// false outside animate() (or for a view not held by a shared_ptr): the
// change is then not animated.
bool isRecordingAnimation();
bool recordAnimatedChange(View& view, PropertyAnimation::Property property);

}
