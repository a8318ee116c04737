#include "FlipsideViewController.h"

#include "BrelvinAppDelegate.h"
#include "FlipsideSharedState.h"
#include "GameOverStats.h"
#include "GameSettings.h"
#include "MenuButton.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Screen.h"

#include <cmath>
#include <cstdio>

namespace {

// 100 percent is a bar 170 points long.
constexpr double barScale = 1.7;
constexpr float barLeft = 123;
constexpr float trackLeft = 120;

constexpr kit::Color grey() { return kit::Color::rgba(120.0f / 255.0f, 120.0f / 255.0f, 120.0f / 255.0f, 1); }

std::shared_ptr<kit::Label> panelLabel(const kit::Rect& frame, const kit::Font& font, const std::string& text,
    kit::TextAlignment alignment, kit::Color colour)
{
    auto label = kit::View::make<kit::Label>(frame);
    label->setBackgroundColor(kit::Color::clear());
    label->setFont(font);
    label->setText(text);
    label->setTextAlignment(alignment);
    label->setTextColor(colour);
    return label;
}

void addImage(kit::View& parent, const kit::Rect& frame, const std::shared_ptr<kit::Image>& image)
{
    auto view = kit::View::make<kit::ImageView>(frame);
    view->setImage(image);
    parent.addSubview(std::move(view));
}

// A percentage as a bar length: the product in double, kept as float. A
// figure that is not a number draws no bar.
float barLength(float percentage)
{
    float length = static_cast<float>(static_cast<double>(percentage) * barScale);
    return std::isnan(length) ? 0.0f : length;
}

// One row of the paper: the track, the value bar and, when there is
// something to compare with, the gain (green, the last part of the value
// bar) or the loss (red, beyond its end).
void addRow(kit::View& holder, float top, float value, float change, bool compared, bool highDensity)
{
    auto track = kit::Image::named("statbar.png");
    addImage(holder, kit::Rect(trackLeft, top, track->size().width, track->size().height), track);

    auto blue = kit::Image::named("statbarblue.png");
    float barTop = top + (highDensity ? 3.5f : 3.0f);
    float barHeight = blue->size().height;
    float width = barLength(value);
    addImage(holder, kit::Rect(barLeft, barTop, width, barHeight), blue);
    if (!compared)
        return;

    float end = barLeft + width;
    float length = barLength(change);
    float left = length > 0 ? end - length : end;
    auto image = kit::Image::named(change < 0 ? "statbarred.png" : "statbargreen.png");
    addImage(holder, kit::Rect(left, barTop, std::fabs(length), barHeight), image);
}

std::string percentText(float total)
{
    if (std::isnan(total))
        return "--%";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", static_cast<double>(total));
    return text;
}

}

void FlipsideViewController::drawGameOverView() { buildGameOverView(keepGameRecord()); }

GameOverStats::Summary FlipsideViewController::keepGameRecord()
{
    GameSettings* gameSettings = settings();
    GameOverStats::GameInputs game;
    game.gridSize = m_gridSize;
    game.noRounds = m_noRounds;
    game.totalScore = m_totalScore;
    game.correctPairs = sharedState().correctPairs;
    game.incorrectPairs = sharedState().incorrectPairs;
    game.fastestPair = sharedState().fastestPair;
    game.constantCount = sharedState().constantCount;
    GameOverStats::Summary summary
        = GameOverStats::summarise(game, gameSettings->selectedDifficulty(), gameSettings->previousScore());
    if (summary.achievementId && m_mainDelegate)
        m_mainDelegate->getAchievement(*summary.achievementId);
    gameSettings->setPreviousScore(summary.record);
    return summary;
}

void FlipsideViewController::buildGameOverView(const GameOverStats::Summary& summary)
{
    kit::Rect screen = view()->frame();
    float w = screen.width();
    float h = screen.height();
    m_gameOverView = kit::View::make<kit::View>(kit::Rect(320, 0, w, h));
    m_gameOverView->setBackgroundColor(kit::Color::clear());
    view()->addSubview(m_gameOverView);

    auto background = kit::View::make<kit::ImageView>(kit::Rect(0, 0, w, h));
    background->setImage(kit::Image::named("gameover_background.png"));
    background->setAlpha(0);
    background->setTag(1);
    m_gameOverView->addSubview(std::move(background));

    GameSettings* gameSettings = settings();
    auto heading = panelLabel(kit::Rect(0, 20, 320, 60), kit::Font::named("Helvetica", 20),
        "You've completed all " + std::to_string(m_noRounds) + " rounds\non "
            + gameSettings->selectedDifficulty().value_or("") + " difficulty",
        kit::TextAlignment::Center, kit::Color::white());
    heading->setNumberOfLines(0);
    m_gameOverView->addSubview(std::move(heading));
    auto score = panelLabel(kit::Rect(0, 80, 320, 34), kit::Font::named("Helvetica", 26),
        "You scored " + std::to_string(m_totalScore) + " points", kit::TextAlignment::Center, kit::Color::white());
    score->setAdjustsFontSizeToFitWidth(true);
    m_gameOverView->addSubview(std::move(score));

    auto paperImage = kit::Image::named("gameover_paper.png");
    kit::Size paperSize = paperImage->size();
    auto paper = kit::View::make<kit::View>(kit::Rect(0, 114, paperSize.width, paperSize.height));
    paper->setBackgroundColor(kit::Color::clear());
    m_gameOverView->addSubview(paper);

    // On a 2x screen the bars sit half a point lower in their tracks.
    bool highDensity = kit::Screen::scale() == 2.0f;

    addImage(*paper, kit::Rect(0, 0, paperSize.width, paperSize.height), paperImage);
    const auto& previous = summary.previous;
    const auto& now = summary.now;
    const auto& change = summary.change;
    addRow(*paper, 35, now.total, change.total, previous.speed > 0, highDensity);

    auto total = panelLabel(kit::Rect(45, 60, 60, 30), kit::Font::named("Helvetica-Bold", 20), percentText(now.total),
        kit::TextAlignment::Right, grey());
    total->setAdjustsFontSizeToFitWidth(true);
    paper->addSubview(std::move(total));
    auto message = panelLabel(kit::Rect(120, 60, 175, 65), kit::Font::named("Helvetica", 11), summary.sentence,
        kit::TextAlignment::Left, grey());
    message->setNumberOfLines(0);
    paper->addSubview(std::move(message));

    addRow(*paper, 130, now.speed, change.speed, previous.speed > 0, highDensity);
    addRow(*paper, 160, now.attention, change.attention, previous.attention > 0, highDensity);
    addRow(*paper, 190, now.reaction, change.reaction, previous.reaction > 0, highDensity);

    auto buttonImage = kit::Image::named("mainmenu_buttons.png");
    kit::Size size = buttonImage->size();
    // Without its image a button keeps its usual size, so it can still be pressed.
    if (size.width <= 0 || size.height <= 0)
        size = MenuButton::designedSize;
    struct Way {
        const char* title;
        float top;
        const char* action;
    };
    for (const Way& way :
        { Way { "View highscores", 360, "openGameNetwork" }, Way { "Back to main menu", 410, "mainMenu" } }) {
        auto button = kit::View::make<kit::Button>(kit::Rect(w / 2 - size.width / 2, way.top, size.width, size.height));
        button->setTitleFont(kit::Font::boldSystemFont(12));
        button->setTitle(way.title);
        button->setBackgroundImage(buttonImage);
        button->addAction(way.action, actionNamed(way.action));
        m_gameOverView->addSubview(std::move(button));
    }
}
