#pragma once

#include "View.h"

namespace kit {

// Scrolls its subviews by contentOffset; dragged with the mouse and the
// wheel, clamped to the content size. Clips to its bounds.
class ScrollView : public View {
public:
    ScrollView();
    explicit ScrollView(const Rect& frame);

    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size size);
    Point contentOffset() const;
    void setContentOffset(Point offset);
    // Largest offset allowed by the content size and the bounds.
    Point maximumContentOffset() const;

    View* hitTest(Point pointInSelf) override;
    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void scrollWheel(Point point, float delta) override;

private:
    Point clamp(Point offset) const;

    Size m_contentSize;
    bool m_dragging { false };
    Point m_dragStart;
    Point m_offsetAtDragStart;
};

}
