#include "Button.h"

#include "GraphicsContext.h"
#include "Window.h"

#include <algorithm>
#include <vector>

namespace kit {

namespace {
int index(Button::State state) { return state == Button::State::Highlighted ? 1 : 0; }
}

Button::Button() = default;

Button::Button(const Rect& frame)
    : View(frame)
{
}

void Button::setTitle(const std::string& title, State state)
{
    int i = index(state);
    if (m_hasTitle[i] && m_title[i] == title)
        return;
    m_title[i] = title;
    m_hasTitle[i] = true;
    setNeedsDisplay();
}

const std::string& Button::title(State state) const { return m_title[index(state)]; }

const std::string& Button::currentTitle() const
{
    if (m_highlighted && m_hasTitle[1])
        return m_title[1];
    return m_title[0];
}

void Button::setTitleColor(const Color& color, State state)
{
    int i = index(state);
    if (m_hasTitleColor[i] && m_titleColor[i] == color)
        return;
    m_titleColor[i] = color;
    m_hasTitleColor[i] = true;
    setNeedsDisplay();
}

Color Button::titleColor(State state) const
{
    int i = index(state);
    return m_hasTitleColor[i] ? m_titleColor[i] : m_titleColor[0];
}

Color Button::currentTitleColor() const { return titleColor(m_highlighted ? State::Highlighted : State::Normal); }

void Button::setBackgroundImage(std::shared_ptr<Image> image, State state)
{
    int i = index(state);
    if (m_backgroundImage[i] == image)
        return;
    m_backgroundImage[i] = std::move(image);
    setNeedsDisplay();
}

const std::shared_ptr<Image>& Button::backgroundImage(State state) const { return m_backgroundImage[index(state)]; }

std::shared_ptr<Image> Button::currentBackgroundImage() const
{
    if (m_highlighted && m_backgroundImage[1])
        return m_backgroundImage[1];
    return m_backgroundImage[0];
}

void Button::setTitleFont(const Font& font)
{
    if (font == m_titleFont)
        return;
    m_titleFont = font;
    setNeedsDisplay();
}

void Button::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void Button::addAction(const std::string& name, Action action)
{
    if (!action || hasAction(name))
        return;
    m_actions.emplace_back(name, std::move(action));
}

void Button::removeAction(const std::string& name)
{
    std::erase_if(m_actions, [&name](const auto& entry) { return entry.first == name; });
}

bool Button::hasAction(const std::string& name) const
{
    return std::any_of(m_actions.begin(), m_actions.end(), [&name](const auto& entry) { return entry.first == name; });
}

void Button::sendActions()
{
    // An action may dismiss the screen that owns this button, or take the
    // button out of its tree: keep both alive until every action has run.
    std::vector<std::shared_ptr<View>> chain;
    for (View* view = this; view; view = view->superview())
        chain.push_back(view->sharedFromThis());
    // Actions may add or remove actions; this tap runs the ones it started with.
    auto actions = m_actions;
    for (auto& entry : actions)
        entry.second(this);
}

void Button::drawRect(GraphicsContext& context, const Rect&)
{
    Rect area = bounds();
    if (auto image = currentBackgroundImage(); image && !image->isEmpty())
        context.drawImage(*image, area);
    const std::string& text = currentTitle();
    if (text.empty())
        return;
    GraphicsContext::TextStyle style;
    style.font = m_titleFont;
    style.color = currentTitleColor();
    style.alignment = TextAlignment::Center;
    style.numberOfLines = 1;
    context.drawText(text, area, style);
}

void Button::touchBegan(const Touch&)
{
    m_tracking = true;
    setHighlighted(true);
}

void Button::touchMoved(const Touch& touch)
{
    if (m_tracking)
        setHighlighted(pointInside(touch.locationIn(*this)));
}

void Button::touchEnded(const Touch& touch)
{
    if (!m_tracking)
        return;
    m_tracking = false;
    setHighlighted(false);
    if (pointInside(touch.locationIn(*this)))
        sendActions();
}

void Button::touchCancelled(const Touch&)
{
    m_tracking = false;
    setHighlighted(false);
}

}
