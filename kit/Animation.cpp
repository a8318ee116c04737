#include "Animation.h"

#include "RunLoop.h"
#include "View.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace kit {

namespace {

// The changes of the animate() block being run; nested blocks stack.
struct Transaction {
    struct Change {
        std::weak_ptr<View> view;
        const View* raw;
        PropertyAnimation::Property property;
        PropertyAnimation::Value from;
    };
    std::vector<Change> changes;
};
Transaction* currentTransaction = nullptr;

// y of the cubic Bezier (0,0) (x1,y1) (x2,y2) (1,1) at x.
float cubicBezier(float x1, float y1, float x2, float y2, float x)
{
    auto curve = [](float p1, float p2, float s) {
        float u = 1 - s;
        return 3 * u * u * s * p1 + 3 * u * s * s * p2 + s * s * s;
    };
    auto slope = [](float p1, float p2, float s) {
        float u = 1 - s;
        return 3 * u * u * p1 + 6 * u * s * (p2 - p1) + 3 * s * s * (1 - p2);
    };
    float s = x;
    for (int i = 0; i < 8; ++i) {
        float error = curve(x1, x2, s) - x;
        if (std::fabs(error) < 1e-6f)
            return curve(y1, y2, s);
        float d = slope(x1, x2, s);
        if (std::fabs(d) < 1e-6f)
            break;
        s -= error / d;
    }
    // Newton stalled near a flat spot: bisect, the curve's x is monotonic.
    float lo = 0, hi = 1;
    s = x;
    for (int i = 0; i < 30; ++i) {
        float value = curve(x1, x2, s);
        if (std::fabs(value - x) < 1e-6f)
            break;
        if (value < x)
            lo = s;
        else
            hi = s;
        s = (lo + hi) * 0.5f;
    }
    return curve(y1, y2, s);
}

float mix(float a, float b, float t) { return a + (b - a) * t; }

PropertyAnimation::Value interpolate(
    const PropertyAnimation::Value& from, const PropertyAnimation::Value& to, PropertyAnimation::Property, float t)
{
    PropertyAnimation::Value v;
    v.rect = { mix(from.rect.x(), to.rect.x(), t), mix(from.rect.y(), to.rect.y(), t),
        mix(from.rect.width(), to.rect.width(), t), mix(from.rect.height(), to.rect.height(), t) };
    v.alpha = mix(from.alpha, to.alpha, t);
    const auto& a = from.transform;
    const auto& b = to.transform;
    v.transform = { mix(a.a, b.a, t), mix(a.b, b.b, t), mix(a.c, b.c, t), mix(a.d, b.d, t), mix(a.tx, b.tx, t),
        mix(a.ty, b.ty, t) };
    v.color = { mix(from.color.r, to.color.r, t), mix(from.color.g, to.color.g, t), mix(from.color.b, to.color.b, t),
        mix(from.color.a, to.color.a, t) };
    return v;
}

}

float animationCurve(AnimationCurve curve, float t)
{
    if (!(t > 0))
        return 0;
    if (t >= 1)
        return 1;
    switch (curve) {
    case AnimationCurve::EaseIn:
        return cubicBezier(0.42f, 0, 1, 1, t);
    case AnimationCurve::EaseOut:
        return cubicBezier(0, 0, 0.58f, 1, t);
    case AnimationCurve::Linear:
        return t;
    case AnimationCurve::EaseInOut:
        break;
    }
    return cubicBezier(0.42f, 0, 0.58f, 1, t);
}

float easeInEaseOut(float t) { return animationCurve(AnimationCurve::EaseInOut, t); }

bool isRecordingAnimation() { return currentTransaction != nullptr; }

bool recordAnimatedChange(View& view, PropertyAnimation::Property property)
{
    if (!currentTransaction)
        return false;
    auto shared = std::static_pointer_cast<View>(view.weak_from_this().lock());
    if (!shared)
        return false;
    for (const auto& change : currentTransaction->changes) {
        if (change.raw == &view && change.property == property)
            return true;
    }
    currentTransaction->changes.push_back(
        { shared, &view, property, PropertyAnimation::presentationValue(view, property) });
    return true;
}

void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& changes,
    std::function<void(bool finished)> completion)
{
    Transaction transaction;
    Transaction* outer = currentTransaction;
    currentTransaction = &transaction;
    if (changes)
        changes();
    currentTransaction = outer;

    auto& loop = RunLoop::main();
    auto group = std::make_shared<AnimationGroup>();
    group->completion = std::move(completion);
    double start = loop.now() + (delay > 0 ? delay : 0);
    double length = duration > 0 ? duration : 0;
    for (const auto& change : transaction.changes) {
        auto view = change.view.lock();
        if (!view)
            continue;
        // The newest animation of a property owns it from its current drawn value.
        loop.endAnimations(view.get(), static_cast<int>(change.property), false);
        auto to = PropertyAnimation::modelValue(*view, change.property);
        ++group->pending;
        loop.addAnimation(
            std::make_shared<PropertyAnimation>(view, change.property, change.from, to, start, length, group, options));
    }
    if (group->pending == 0 && group->completion)
        loop.post([completion = std::move(group->completion)] { completion(true); });
}

void AnimationGroup::oneDone(bool finishedNormally)
{
    if (!finishedNormally)
        finished = false;
    if (--pending > 0 || !completion)
        return;
    RunLoop::main().post([completion = std::move(completion), ok = finished] { completion(ok); });
    completion = nullptr;
}

PropertyAnimation::PropertyAnimation(std::weak_ptr<View> view, Property property, Value from, Value to, double start,
    double duration, std::shared_ptr<AnimationGroup> group, AnimationOptions options)
    : m_view(std::move(view))
    , m_property(property)
    , m_from(from)
    , m_to(to)
    , m_start(start)
    , m_duration(duration)
    , m_group(std::move(group))
    , m_options(options)
{
    if (auto v = m_view.lock())
        v->animationStarted(blocksTouches());
}

PropertyAnimation::~PropertyAnimation()
{
    // Dropped unfinished (the loop was reset): no completion, but the view
    // must not stay blocked.
    if (!m_done) {
        if (auto v = m_view.lock())
            v->animationEnded(blocksTouches());
    }
}

View* PropertyAnimation::view() const { return m_view.lock().get(); }

bool PropertyAnimation::animates(const View* view) const { return this->view() == view; }

bool PropertyAnimation::isInTree(const View* root) const
{
    View* animated = view();
    return animated && (animated == root || animated->isDescendantOf(root));
}

PropertyAnimation::Value PropertyAnimation::modelValue(const View& view, Property property)
{
    Value value;
    switch (property) {
    case Property::Frame:
        // A frame animation moves the centre (kept in rect.origin) and
        // resizes the bounds.
        value.rect = { view.center().x, view.center().y, view.bounds().width(), view.bounds().height() };
        break;
    case Property::Bounds:
        value.rect = view.bounds();
        break;
    case Property::Alpha:
        value.alpha = view.alpha();
        break;
    case Property::Transform:
        value.transform = view.transform();
        break;
    case Property::BackgroundColor:
        value.color = view.backgroundColor();
        break;
    }
    return value;
}

PropertyAnimation::Value PropertyAnimation::presentationValue(const View& view, Property property)
{
    const auto& p = view.presentation();
    Value value;
    switch (property) {
    case Property::Frame:
        value.rect = { p.center.x, p.center.y, p.bounds.width(), p.bounds.height() };
        break;
    case Property::Bounds:
        value.rect = p.bounds;
        break;
    case Property::Alpha:
        value.alpha = p.alpha;
        break;
    case Property::Transform:
        value.transform = p.transform;
        break;
    case Property::BackgroundColor:
        value.color = p.backgroundColor;
        break;
    }
    return value;
}

void PropertyAnimation::apply(const Value& value)
{
    auto v = m_view.lock();
    if (!v)
        return;
    auto& p = v->mutablePresentation();
    Size sizeBefore = p.bounds.size;
    switch (m_property) {
    case Property::Frame:
        p.center = value.rect.origin;
        p.bounds.size = value.rect.size;
        break;
    case Property::Bounds:
        p.bounds = value.rect;
        break;
    case Property::Alpha:
        p.alpha = value.alpha;
        break;
    case Property::Transform:
        p.transform = value.transform;
        break;
    case Property::BackgroundColor:
        p.backgroundColor = value.color;
        break;
    }
    // A move, turn or fade changes the parent's look; a new size or colour the view's own.
    bool resized = m_property == Property::Frame && p.bounds.size != sizeBefore;
    v->presentationChanged((m_property == Property::Frame && !resized) || m_property == Property::Alpha
        || m_property == Property::Transform);
}

bool PropertyAnimation::step(double now)
{
    if (m_done)
        return true;
    if (m_view.expired()) {
        finish(false);
        return true;
    }
    if (now < m_start) {
        apply(m_from);
        return false;
    }
    float t = m_duration > 0 ? static_cast<float>((now - m_start) / m_duration) : 1.0f;
    if (t >= 1) {
        apply(m_to);
        finish(true);
        return true;
    }
    apply(interpolate(m_from, m_to, m_property, animationCurve(m_options.curve, t)));
    return false;
}

void PropertyAnimation::cancel()
{
    if (m_done)
        return;
    if (auto v = m_view.lock())
        apply(modelValue(*v, m_property));
    finish(false);
}

void PropertyAnimation::supersede()
{
    if (!m_done)
        finish(false);
}

void PropertyAnimation::finish(bool finishedNormally)
{
    m_done = true;
    if (auto v = m_view.lock())
        v->animationEnded(blocksTouches());
    if (auto group = std::move(m_group))
        group->oneDone(finishedNormally);
}

}
