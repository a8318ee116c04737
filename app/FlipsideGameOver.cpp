#include "FlipsideViewController.h"

#include "GameSettings.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/Label.h"

namespace {

std::shared_ptr<kit::Label> panelLabel(const kit::Rect& frame, const kit::Font& font, const std::string& text)
{
    auto label = kit::View::make<kit::Label>(frame);
    label->setBackgroundColor(kit::Color::clear());
    label->setFont(font);
    label->setText(text);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setTextColor(kit::Color::white());
    return label;
}

}

// FIXME: the statistics, the comparison with the previous game and the
// paper with its bars come later; the panel has its heading, the score and
// the two ways on.
void FlipsideViewController::drawGameOverView()
{
    kit::Rect screen = view()->frame();
    float w = screen.width();
    float h = screen.height();
    m_gameOverView = kit::View::make<kit::View>(kit::Rect(320, 0, w, h));
    view()->addSubview(m_gameOverView);

    auto background = kit::View::make<kit::ImageView>(kit::Rect(0, 0, w, h));
    background->setImage(kit::Image::named("gameover_background.png"));
    background->setAlpha(0);
    background->setTag(1);
    m_gameOverView->addSubview(std::move(background));

    const auto& difficulty = settings()->selectedDifficulty();
    auto heading = panelLabel(kit::Rect(0, 20, 320, 60), kit::Font::named("Helvetica", 20),
        "You've completed all " + std::to_string(m_noRounds) + " rounds\non " + difficulty.value_or("")
            + " difficulty");
    heading->setNumberOfLines(0);
    m_gameOverView->addSubview(std::move(heading));
    auto score = panelLabel(kit::Rect(0, 80, 320, 34), kit::Font::named("Helvetica", 26),
        "You scored " + std::to_string(m_totalScore) + " points");
    score->setAdjustsFontSizeToFitWidth(true);
    m_gameOverView->addSubview(std::move(score));

    auto buttonImage = kit::Image::named("mainmenu_buttons.png");
    kit::Size size = buttonImage->size();
    if (size.width <= 0 || size.height <= 0)
        size = { 187, 40 };
    struct Way {
        const char* title;
        float top;
        const char* action;
    };
    for (const Way& way :
        { Way { "View highscores", 360, "openGameNetwork" }, Way { "Back to main menu", 410, "mainMenu" } }) {
        auto button = kit::View::make<kit::Button>(kit::Rect(w / 2 - size.width / 2, way.top, size.width, size.height));
        button->setTitle(way.title);
        button->setTitleFont(kit::Font::boldSystemFont(12));
        button->setBackgroundImage(buttonImage);
        button->addAction(way.action, actionNamed(way.action));
        m_gameOverView->addSubview(std::move(button));
    }
}
