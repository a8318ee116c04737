#pragma once

#include "View.h"

namespace kit {

class ViewController;

// The screen-sized root of the view tree. The key window gets the touches
// and is what the run loop draws.
class Window : public View {
public:
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;

    void makeKeyAndVisible();
    bool isKeyWindow() const;

    // Routes one touch phase: the view hit on TouchBegan receives the rest
    // of the sequence, even outside itself.
    void dispatchTouch(const struct Event& event);
    void dispatchScroll(Point point, float delta);
    // Topmost overlays (a dashboard, a notice) are plain subviews added last.

private:
    std::weak_ptr<View> m_touchTarget;
};

}
