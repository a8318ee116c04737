#pragma once

#include "Font.h"
#include "Image.h"
#include "View.h"

#include <string>
#include <utility>
#include <vector>

namespace kit {

// A custom button: it draws only the background image and title it is given.
// Per-state values; the highlighted state falls back to the normal one.
// Touch-up-inside fires its actions only for a release inside the button.
class Button : public View {
public:
    enum class State {
        Normal,
        Highlighted
    };

    Button();
    explicit Button(const Rect& frame);

    void setTitle(const std::string& title, State state = State::Normal);
    // The state's own title; empty when none is set for that state.
    const std::string& title(State state = State::Normal) const;
    // What is shown now: the highlighted title while pressed when one is set,
    // otherwise the normal one.
    const std::string& currentTitle() const;
    void setTitleColor(const Color& color, State state = State::Normal);
    // The state's colour, the highlighted one falling back to the normal one.
    Color titleColor(State state = State::Normal) const;
    Color currentTitleColor() const;
    void setBackgroundImage(std::shared_ptr<Image> image, State state = State::Normal);
    // The state's own image, nullptr when none is set for that state.
    const std::shared_ptr<Image>& backgroundImage(State state = State::Normal) const;
    std::shared_ptr<Image> currentBackgroundImage() const;
    void setTitleFont(const Font& font);
    const Font& titleFont() const { return m_titleFont; }

    bool isHighlighted() const { return m_highlighted; }

    // Touch-up-inside actions, kept as (name, callable) pairs. Adding a name
    // already present does nothing; removing an absent one does nothing.
    void addAction(const std::string& name, Action action);
    void removeAction(const std::string& name);
    bool hasAction(const std::string& name) const;
    void removeAllActions() { m_actions.clear(); }
    // Fires the touch-up-inside actions, keeping the button alive across them.
    void sendActions();

    void drawRect(GraphicsContext& context, const Rect& rect) override;
    void touchBegan(const Touch& touch) override;
    void touchMoved(const Touch& touch) override;
    void touchEnded(const Touch& touch) override;
    void touchCancelled(const Touch& touch) override;

private:
    void setHighlighted(bool highlighted);

    std::string m_title[2];
    bool m_hasTitle[2] { false, false };
    Color m_titleColor[2] { Color::white(), Color::white() };
    bool m_hasTitleColor[2] { false, false };
    std::shared_ptr<Image> m_backgroundImage[2];
    Font m_titleFont { Font::boldSystemFont(15) };
    bool m_highlighted { false };
    bool m_tracking { false };
    std::vector<std::pair<std::string, Action>> m_actions;
};

}
