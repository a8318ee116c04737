#include "ScrollView.h"

#include <algorithm>

namespace kit {

ScrollView::ScrollView() { setClipsToBounds(true); }

ScrollView::ScrollView(const Rect& frame)
    : View(frame)
{
    setClipsToBounds(true);
}

void ScrollView::setContentSize(Size size)
{
    if (size == m_contentSize)
        return;
    m_contentSize = size;
    // A smaller content may leave the offset past the new end.
    setContentOffset(contentOffset());
}

Point ScrollView::contentOffset() const { return bounds().origin; }

void ScrollView::setContentOffset(Point offset)
{
    Rect b = bounds();
    b.origin = clamp(offset);
    setBounds(b);
}

Point ScrollView::maximumContentOffset() const
{
    Size visible = bounds().size;
    return { std::max(0.0f, m_contentSize.width - visible.width),
        std::max(0.0f, m_contentSize.height - visible.height) };
}

Point ScrollView::clamp(Point offset) const
{
    Point limit = maximumContentOffset();
    // NaN (a broken delta) stays where we are.
    if (!(offset.x == offset.x))
        offset.x = contentOffset().x;
    if (!(offset.y == offset.y))
        offset.y = contentOffset().y;
    return { std::clamp(offset.x, 0.0f, limit.x), std::clamp(offset.y, 0.0f, limit.y) };
}

View* ScrollView::hitTest(Point pointInSelf)
{
    // Subviews scrolled out of sight are outside the bounds and so are
    // never hit; what is left is the ordinary search.
    return View::hitTest(pointInSelf);
}

void ScrollView::touchBegan(const Touch& touch)
{
    m_dragging = true;
    m_dragStart = touch.locationInWindow;
    m_offsetAtDragStart = contentOffset();
}

void ScrollView::touchMoved(const Touch& touch)
{
    if (!m_dragging)
        return;
    // The content follows the finger.
    float dx = touch.locationInWindow.x - m_dragStart.x;
    float dy = touch.locationInWindow.y - m_dragStart.y;
    setContentOffset({ m_offsetAtDragStart.x - dx, m_offsetAtDragStart.y - dy });
}

void ScrollView::touchEnded(const Touch& touch)
{
    touchMoved(touch);
    m_dragging = false;
}

void ScrollView::scrollWheel(Point, float delta)
{
    Point offset = contentOffset();
    setContentOffset({ offset.x, offset.y + delta });
}

}
