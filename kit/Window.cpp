#include "Window.h"

#include "Application.h"
#include "Event.h"
#include "Screen.h"

namespace kit {

Window::Window()
    : Window(Screen::bounds())
{
}

Window::Window(const Rect& frame)
    : View(frame)
{
    // What shows behind a screen while it flips.
    setBackgroundColor(Color::black());
}

Window::~Window()
{
    if (Application::shared().keyWindow() == this)
        Application::shared().setKeyWindow(nullptr);
}

void Window::makeKeyAndVisible()
{
    Application::shared().setKeyWindow(this);
    setHidden(false);
    setNeedsDisplay();
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow() == this; }

void Window::dispatchTouch(const Event& event)
{
    // A callback may close the screen that owns the touched view, or more:
    // keep the window and the receiver alive until it returns.
    auto self = weak_from_this().lock();
    Touch touch { event.point };
    switch (event.type) {
    case Event::Type::TouchBegan: {
        if (auto previous = m_touchTarget.lock())
            previous->touchCancelled(touch);
        View* hit = hitTest(convertPointFromWindow(event.point));
        std::shared_ptr<View> target = hit ? hit->sharedFromThis() : nullptr;
        m_touchTarget = target;
        if (target)
            target->touchBegan(touch);
        break;
    }
    case Event::Type::TouchMoved:
        if (auto target = m_touchTarget.lock())
            target->touchMoved(touch);
        break;
    case Event::Type::TouchEnded:
        if (auto target = m_touchTarget.lock()) {
            m_touchTarget.reset();
            target->touchEnded(touch);
        }
        break;
    case Event::Type::TouchCancelled:
        if (auto target = m_touchTarget.lock()) {
            m_touchTarget.reset();
            target->touchCancelled(touch);
        }
        break;
    default:
        break;
    }
}

void Window::dispatchScroll(Point point, float delta)
{
    auto self = weak_from_this().lock();
    // The wheel goes to whatever is under the pointer, even views that take
    // no taps, and climbs to the nearest one that scrolls.
    View* view = this;
    Point local = convertPointFromWindow(point);
    for (;;) {
        View* next = nullptr;
        const auto& children = view->subviews();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            View* child = it->get();
            Point p = child->convertPointFromSuperview(local);
            if (!child->isHidden() && child->alpha() >= 0.01f && child->pointInside(p)) {
                next = child;
                local = p;
                break;
            }
        }
        if (!next)
            break;
        view = next;
    }
    if (view->isAnimatingOrInAnimatingAncestor())
        return;
    auto keep = view->sharedFromThis();
    view->scrollWheel(point, delta);
}

}
