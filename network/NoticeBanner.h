#pragma once

#include "kit/View.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {
class Label;
class Timer;
}

namespace network {

// The notice shown when an achievement is completed, or when scores cannot
// be saved for now and when they are saved after all: it slides in over the
// top of the screen, stays about 2.5 s in all, slides away and leaves the
// window by itself. It takes no touches: the game goes on beneath it.
class NoticeBanner : public kit::View {
public:
    // The badge and heading: an amber star, a red exclamation mark, a green tick.
    enum class Style {
        Achievement,
        Problem,
        Saved
    };

    static constexpr double slideSeconds = 0.3;
    static constexpr double totalSeconds = 2.5;
    static constexpr float height = 56;

    static std::shared_ptr<NoticeBanner> create(
        float windowWidth, const std::string& heading, const std::string& title, Style style = Style::Achievement);
    explicit NoticeBanner(const kit::Rect& frame);
    ~NoticeBanner() override;

    const std::string& heading() const { return m_heading; }
    const std::string& title() const { return m_title; }
    Style style() const { return m_style; }
    bool isShowing() const { return m_showing; }

    // Starts the slide in; `gone` runs once the banner has left the window.
    void show(std::function<void()> gone);
    // Leaves at once (the service is shutting down); `gone` is not called.
    void dismissNow();

    View* hitTest(kit::Point) override { return nullptr; }
    void drawRect(kit::GraphicsContext& context, const kit::Rect& rect) override;

private:
    void build(const std::string& heading, const std::string& title, Style style);
    void hide();

    std::string m_heading;
    std::string m_title;
    Style m_style { Style::Achievement };
    bool m_showing { false };
    std::shared_ptr<kit::Timer> m_timer;
    std::function<void()> m_gone;
};

}
