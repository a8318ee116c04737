#include "View.h"

#include "Animation.h"
#include "Log.h"
#include "RunLoop.h"
#include "Window.h"

#include <algorithm>
#include <cmath>

namespace kit {

using Property = PropertyAnimation::Property;

namespace {
// The rectangle a size centred on `center` covers under `transform`, which
// acts about the centre.
Rect coveredRect(Point center, Size size, const AffineTransform& transform)
{
    float hw = size.width * 0.5f;
    float hh = size.height * 0.5f;
    if (transform.isIdentity())
        return { center.x - hw, center.y - hh, size.width, size.height };
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (Point corner : { Point { -hw, -hh }, Point { hw, -hh }, Point { -hw, hh }, Point { hw, hh } }) {
        Point p = transform.apply(corner);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return { center.x + minX, center.y + minY, maxX - minX, maxY - minY };
}
}

View::View(const Rect& frame)
{
    m_center = { frame.midX(), frame.midY() };
    m_bounds = { 0, 0, frame.width(), frame.height() };
    syncPresentationToModel();
}

View::~View()
{
    for (auto& child : m_subviews)
        child->m_superview = nullptr;
}

Rect View::frame() const { return coveredRect(m_center, m_bounds.size, m_transform); }

Rect View::presentationFrame() const
{
    return coveredRect(m_presentation.center, m_presentation.bounds.size, m_presentation.transform);
}

bool View::recordForAnimation(int property) { return recordAnimatedChange(*this, static_cast<Property>(property)); }

void View::setFrame(const Rect& frame)
{
    Size size = frame.size;
    const auto& t = m_transform;
    // Under a scale the bounds are the frame undone by it; under a rotation
    // (never used) only the position follows.
    if (!t.isIdentity()) {
        if (t.b == 0 && t.c == 0 && t.a != 0 && t.d != 0)
            size = { frame.width() / std::fabs(t.a), frame.height() / std::fabs(t.d) };
        else
            size = m_bounds.size;
    }
    // The transform acts about the centre, so its translation is all that
    // moves the covered rectangle's centre away from the view's.
    Point center { frame.midX() - t.tx, frame.midY() - t.ty };
    if (center == m_center && size == m_bounds.size)
        return;
    bool resized = size != m_bounds.size;
    m_center = center;
    m_bounds.size = size;
    if (!recordForAnimation(static_cast<int>(Property::Frame))) {
        m_presentation.center = m_center;
        m_presentation.bounds.size = m_bounds.size;
        if (m_runningAnimations > 0) {
            RunLoop::main().endAnimations(this, static_cast<int>(Property::Frame), true);
            RunLoop::main().endAnimations(this, static_cast<int>(Property::Bounds), true);
        }
    }
    if (resized)
        setNeedsDisplay();
    else
        placementChanged();
}

void View::setBounds(const Rect& bounds)
{
    if (bounds == m_bounds)
        return;
    m_bounds = bounds;
    if (!recordForAnimation(static_cast<int>(Property::Bounds))) {
        m_presentation.bounds = m_bounds;
        if (m_runningAnimations > 0) {
            RunLoop::main().endAnimations(this, static_cast<int>(Property::Bounds), true);
            RunLoop::main().endAnimations(this, static_cast<int>(Property::Frame), true);
        }
    }
    setNeedsDisplay();
}

void View::setCenter(Point center)
{
    if (center == m_center)
        return;
    m_center = center;
    if (!recordForAnimation(static_cast<int>(Property::Frame))) {
        m_presentation.center = m_center;
        if (m_runningAnimations > 0)
            RunLoop::main().endAnimations(this, static_cast<int>(Property::Frame), true);
    }
    placementChanged();
}

void View::setAlpha(float alpha)
{
    if (std::isnan(alpha))
        return;
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (alpha == m_alpha)
        return;
    m_alpha = alpha;
    if (!recordForAnimation(static_cast<int>(Property::Alpha))) {
        m_presentation.alpha = m_alpha;
        if (m_runningAnimations > 0)
            RunLoop::main().endAnimations(this, static_cast<int>(Property::Alpha), true);
    }
    placementChanged();
}

void View::setHidden(bool hidden)
{
    if (hidden == m_hidden)
        return;
    m_hidden = hidden;
    placementChanged();
}

void View::setBackgroundColor(const Color& color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    if (!recordForAnimation(static_cast<int>(Property::BackgroundColor))) {
        m_presentation.backgroundColor = m_backgroundColor;
        if (m_runningAnimations > 0)
            RunLoop::main().endAnimations(this, static_cast<int>(Property::BackgroundColor), true);
    }
    setNeedsDisplay();
}

void View::setTransform(const AffineTransform& transform)
{
    if (transform == m_transform)
        return;
    m_transform = transform;
    if (!recordForAnimation(static_cast<int>(Property::Transform))) {
        m_presentation.transform = m_transform;
        if (m_runningAnimations > 0)
            RunLoop::main().endAnimations(this, static_cast<int>(Property::Transform), true);
    }
    placementChanged();
}

void View::setClipsToBounds(bool clips)
{
    if (clips == m_clipsToBounds)
        return;
    m_clipsToBounds = clips;
    setNeedsDisplay();
}

void View::syncPresentationToModel()
{
    m_presentation.center = m_center;
    m_presentation.bounds = m_bounds;
    m_presentation.alpha = m_alpha;
    m_presentation.transform = m_transform;
    m_presentation.backgroundColor = m_backgroundColor;
    markLookChanged();
}

void View::animationStarted(bool blocksTouches)
{
    ++m_runningAnimations;
    if (blocksTouches)
        ++m_touchBlockingAnimations;
}

void View::animationEnded(bool blocksTouches)
{
    if (m_runningAnimations > 0)
        --m_runningAnimations;
    if (blocksTouches && m_touchBlockingAnimations > 0)
        --m_touchBlockingAnimations;
}

bool View::isAnimatingOrInAnimatingAncestor() const
{
    for (const View* view = this; view; view = view->m_superview) {
        if (view->m_touchBlockingAnimations > 0)
            return true;
    }
    return false;
}

// Tree.

void View::addSubviewImpl(std::shared_ptr<View> child)
{
    if (!child)
        return;
    if (child.get() == this || isDescendantOf(child.get())) {
        Log::write("View: refusing to add a view inside itself");
        return;
    }
    if (child->m_superview == this) {
        bringSubviewToFront(child.get());
        return;
    }
    // Moving between parents keeps the view's animations.
    child->detachFromSuperview(false);
    child->m_superview = this;
    m_subviews.push_back(std::move(child));
    m_subviews.back()->didMoveToSuperview();
    setNeedsDisplay();
}

void View::insertSubview(std::shared_ptr<View> child, size_t index)
{
    if (!child)
        return;
    View* raw = child.get();
    addSubviewImpl(std::move(child));
    if (raw->m_superview != this)
        return;
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [raw](const auto& v) { return v.get() == raw; });
    size_t from = static_cast<size_t>(it - m_subviews.begin());
    index = std::min(index, m_subviews.size() - 1);
    if (from > index)
        std::rotate(m_subviews.begin() + static_cast<long>(index), it, it + 1);
    else if (from < index)
        std::rotate(it, it + 1, m_subviews.begin() + static_cast<long>(index) + 1);
}

void View::detachFromSuperview(bool cancelAnimations)
{
    View* parent = m_superview;
    if (!parent)
        return;
    if (cancelAnimations)
        cancelAnimationsInTree();
    parent->willRemoveSubview(this);
    auto it = std::find_if(
        parent->m_subviews.begin(), parent->m_subviews.end(), [this](const auto& v) { return v.get() == this; });
    if (it == parent->m_subviews.end()) {
        m_superview = nullptr;
        return;
    }
    // The parent may have held the last reference: keep this view alive
    // until we are done with it.
    std::shared_ptr<View> self = std::move(*it);
    parent->m_subviews.erase(it);
    m_superview = nullptr;
    didMoveToSuperview();
    parent->setNeedsDisplay();
}

void View::removeFromSuperview() { detachFromSuperview(true); }

void View::cancelAnimationsInTree() { RunLoop::main().cancelAnimations(this); }

void View::bringSubviewToFront(View* child)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [child](const auto& v) { return v.get() == child; });
    if (it == m_subviews.end() || it + 1 == m_subviews.end())
        return;
    std::rotate(it, it + 1, m_subviews.end());
    setNeedsDisplay();
}

void View::sendSubviewToBack(View* child)
{
    auto it = std::find_if(m_subviews.begin(), m_subviews.end(), [child](const auto& v) { return v.get() == child; });
    if (it == m_subviews.end() || it == m_subviews.begin())
        return;
    std::rotate(m_subviews.begin(), it, it + 1);
    setNeedsDisplay();
}

View* View::viewWithTag(int tag)
{
    if (m_tag == tag)
        return this;
    for (auto& child : m_subviews) {
        if (View* found = child->viewWithTag(tag))
            return found;
    }
    return nullptr;
}

bool View::isDescendantOf(const View* ancestor) const
{
    if (!ancestor)
        return false;
    for (const View* view = m_superview; view; view = view->m_superview) {
        if (view == ancestor)
            return true;
    }
    return false;
}

// Drawing.

void View::drawRect(GraphicsContext&, const Rect&) { }

void View::setNeedsDisplay()
{
    markLookChanged();
    RunLoop::main().setNeedsDisplay();
}

void View::placementChanged()
{
    if (m_superview)
        m_superview->markLookChanged();
    RunLoop::main().setNeedsDisplay();
}

void View::markLookChanged()
{
    // Every ancestor's look changes with it; a flattened one redraws its picture.
    for (View* view = this; view; view = view->m_superview)
        view->m_contentChanged = true;
}

void View::presentationChanged(bool placement)
{
    if (!placement)
        markLookChanged();
    else if (m_superview)
        m_superview->markLookChanged();
}

void View::setFlattening(Flattening flattening)
{
    if (flattening == m_flattening)
        return;
    m_flattening = flattening;
    setNeedsDisplay();
}

// Touches.

View* View::hitTest(Point pointInSelf)
{
    // A view that takes no touches takes none for its subviews either.
    if (m_hidden || m_alpha < 0.01f || !m_userInteractionEnabled || m_touchBlockingAnimations > 0)
        return nullptr;
    if (!pointInside(pointInSelf))
        return nullptr;
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        View* child = it->get();
        if (View* hit = child->hitTest(child->convertPointFromSuperview(pointInSelf)))
            return hit;
    }
    return this;
}

void View::scrollWheel(Point windowPoint, float delta)
{
    if (m_superview)
        m_superview->scrollWheel(windowPoint, delta);
}

// Coordinates. A view's transform acts about its centre.

Point View::convertPointFromSuperview(Point p) const
{
    Point v { p.x - m_center.x, p.y - m_center.y };
    if (!m_transform.isIdentity())
        v = m_transform.inverted().apply(v);
    return { v.x + m_bounds.x() + m_bounds.width() * 0.5f, v.y + m_bounds.y() + m_bounds.height() * 0.5f };
}

Point View::convertPointToSuperview(Point local) const
{
    Point v { local.x - m_bounds.x() - m_bounds.width() * 0.5f, local.y - m_bounds.y() - m_bounds.height() * 0.5f };
    if (!m_transform.isIdentity())
        v = m_transform.apply(v);
    return { v.x + m_center.x, v.y + m_center.y };
}

Point View::convertPointFromWindow(Point windowPoint) const
{
    if (!m_superview)
        return windowPoint;
    return convertPointFromSuperview(m_superview->convertPointFromWindow(windowPoint));
}

Point View::convertPointToWindow(Point local) const
{
    if (!m_superview)
        return local;
    return m_superview->convertPointToWindow(convertPointToSuperview(local));
}

Rect View::frameInWindow() const
{
    const Rect& b = m_bounds;
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (Point corner :
        { b.origin, Point { b.maxX(), b.y() }, Point { b.x(), b.maxY() }, Point { b.maxX(), b.maxY() } }) {
        Point p = convertPointToWindow(corner);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return { minX, minY, maxX - minX, maxY - minY };
}

Window* View::window() const
{
    const View* root = this;
    while (root->m_superview)
        root = root->m_superview;
    return dynamic_cast<Window*>(const_cast<View*>(root));
}

}
