#include "FlipsideFixture.h"

#include "tests/support/ApplicationStorageTestApi.h"
#include "tests/support/FlipsideTestApi.h"
#include "tests/support/GameNetworkTestApi.h"
#include "tests/support/ReferencePicture.h"

// The game-over panel: its figures, bars and sentence, what it stores and
// awards, and its two buttons.

namespace {

class FlipsideGameOver : public FlipsideFixture {
protected:
    // A fresh harness at another screen scale, set up as the fixture does.
    void restartAt(float scale)
    {
        screen.reset();
        window.reset();
        GameNetworkTestApi::shutdown();
        harness.reset();
        backend::Harness::Options options;
        options.scale = scale;
        harness = std::make_unique<backend::Harness>(options);
        ApplicationStorageTestApi::reset();
        kit::Application::shared().setDelegate(std::make_shared<BrelvinAppDelegate>());
    }

    // The reference game on a started easy screen: 80 pairs right, 20 wrong,
    // a fastest pair of 0.25 and the stopwatch at 64.
    FlipsideViewController& referenceGame()
    {
        usePreset("easy");
        auto& s = start();
        s.setTotalScore(4321);
        FlipsideTestApi::setCorrectPairs(80);
        FlipsideTestApi::setIncorrectPairs(20);
        FlipsideTestApi::setFastestPair(0.25f);
        FlipsideTestApi::setConstantCount(64.0f);
        return s;
    }

    static GameStatistics referencePrevious()
    {
        return { { "speed", 50.0f }, { "attention", 85.0f }, { "reaction", 100.0f } };
    }

    // The paper holder and what it holds, in the order added.
    kit::View* paper() const { return screen->gameOverView()->subviews().at(3).get(); }
    kit::View* paperView(size_t i) const { return paper()->subviews().at(i).get(); }
    kit::Label* paperLabel(size_t i) const { return dynamic_cast<kit::Label*>(paperView(i)); }
    kit::ImageView* paperImage(size_t i) const { return dynamic_cast<kit::ImageView*>(paperView(i)); }
    kit::Label* panelLabel(size_t i) const
    {
        return dynamic_cast<kit::Label*>(screen->gameOverView()->subviews().at(i).get());
    }
};

struct Bar {
    float x, width;
    const char* image;
};
void expectBar(const kit::ImageView* view, float top, const Bar& bar, const char* what)
{
    ASSERT_NE(view, nullptr) << what;
    EXPECT_EQ(view->frame().x(), bar.x) << what;
    EXPECT_EQ(view->frame().width(), bar.width) << what;
    EXPECT_EQ(view->frame().y(), top) << what;
    EXPECT_EQ(view->frame().height(), 10) << what;
    EXPECT_EQ(view->image(), kit::Image::named(bar.image)) << what;
}

TEST_F(FlipsideGameOver, TheReferenceGameOnPaper)
{
    // At 1x the bars sit 3 points into their tracks, at 2x half a point lower.
    for (float scale : { 1.0f, 2.0f }) {
        restartAt(scale);
        settings().setPreviousScore(referencePrevious());
        auto& s = referenceGame();
        s.drawGameOverView();
        float drop = scale == 2.0f ? 3.5f : 3.0f;
        SCOPED_TRACE(scale);

        ASSERT_TRUE(s.gameOverView());
        EXPECT_EQ(s.gameOverView()->frame(), kit::Rect(320, 0, 320, 480));
        EXPECT_EQ(panelLabel(1)->text(), "You've completed all 12 rounds\non easy difficulty");
        EXPECT_EQ(panelLabel(2)->text(), "You scored 4321 points");
        EXPECT_EQ(paper()->frame(), kit::Rect(0, 114, 320, 232));
        ASSERT_EQ(paper()->subviews().size(), 15u);

        // Total row: 136 points of blue, the last 2.83 of them green.
        EXPECT_EQ(paperImage(1)->frame(), kit::Rect(120, 35, 176, 16));
        expectBar(paperImage(2), 35 + drop, { 123, 136, "statbarblue.png" }, "total value");
        expectBar(paperImage(3), 35 + drop,
            { 256.16666f, static_cast<float>(static_cast<double>(1.6666641f) * 1.7), "statbargreen.png" },
            "total gain");
        EXPECT_EQ(paperImage(3)->frame().maxX(), 259);
        EXPECT_EQ(paperLabel(4)->text(), "80.0%");
        EXPECT_EQ(paperLabel(5)->text(),
            "Congratulations! Sincle last time  your speed has improved, but you still need to work on your "
            "attention.");
        // The labels' fonts, line counts (0: as many as needed), alignment,
        // shrinking and colours. The pictures show them too, except a line
        // limit on the heading: its line break starts a new paragraph,
        // which the text layout limits separately.
        struct Look {
            const kit::Label* label;
            kit::Font font;
            int lines;
            kit::TextAlignment alignment;
            bool shrinks;
            kit::Color colour;
        };
        const kit::Color grey = kit::Color::rgba(120.0f / 255.0f, 120.0f / 255.0f, 120.0f / 255.0f, 1);
        const Look looks[] = {
            { panelLabel(1), kit::Font::named("Helvetica", 20), 0, kit::TextAlignment::Center, false,
                kit::Color::white() },
            { panelLabel(2), kit::Font::named("Helvetica", 26), 1, kit::TextAlignment::Center, true,
                kit::Color::white() },
            { paperLabel(4), kit::Font::named("Helvetica-Bold", 20), 1, kit::TextAlignment::Right, true, grey },
            { paperLabel(5), kit::Font::named("Helvetica", 11), 0, kit::TextAlignment::Left, false, grey },
        };
        for (const auto& look : looks) {
            ASSERT_NE(look.label, nullptr);
            SCOPED_TRACE(look.label->text());
            EXPECT_EQ(look.label->font(), look.font);
            EXPECT_EQ(look.label->numberOfLines(), look.lines);
            EXPECT_EQ(look.label->textAlignment(), look.alignment);
            EXPECT_EQ(look.label->adjustsFontSizeToFitWidth(), look.shrinks);
            EXPECT_EQ(look.label->textColor(), look.colour);
            EXPECT_TRUE(look.label->backgroundColor().isClear());
        }

        // Speed: ends at 225, its gain from 208.
        expectBar(paperImage(7), 130 + drop, { 123, 102.00001f, "statbarblue.png" }, "speed value");
        EXPECT_EQ(paperImage(7)->frame().maxX(), 225);
        expectBar(paperImage(8), 130 + drop, { 208, 17.000006f, "statbargreen.png" }, "speed gain");
        // Attention lost 5: red from 259 to 267.5.
        expectBar(paperImage(10), 160 + drop, { 123, 136, "statbarblue.png" }, "attention value");
        expectBar(paperImage(11), 160 + drop, { 259, 8.5f, "statbarred.png" }, "attention loss");
        // Reaction unchanged at 100: a full bar and a green one of width 0.
        expectBar(paperImage(13), 190 + drop, { 123, 170, "statbarblue.png" }, "reaction value");
        expectBar(paperImage(14), 190 + drop, { 293, 0, "statbargreen.png" }, "reaction change");
        // Tracks never move.
        for (size_t track : { 6u, 9u, 12u })
            EXPECT_EQ(paperImage(track)->image(), kit::Image::named("statbar.png"));
        EXPECT_EQ(paperImage(12)->frame().y(), 190);

        EXPECT_EQ(achievements(), std::vector<std::string> { AchievementIds::easyMajority });
        EXPECT_EQ(settings().previousScore(),
            (GameStatistics { { "speed", 60.000004f }, { "attention", 80.0f }, { "reaction", 100.0f } }));
    }
}

TEST_F(FlipsideGameOver, AFirstGameHasChangeBarsOnlyWhereThereWasAValue)
{
    struct Case {
        std::optional<GameStatistics> previous;
        size_t views;
        bool attentionBar, reactionBar;
    };
    const Case cases[] = {
        { std::nullopt, 11, false, false },
        { GameStatistics {}, 11, false, false },
        // A pointless previous game: speed 0, attention above 0.
        { GameStatistics { { "speed", 0.0f }, { "attention", 85.0f }, { "reaction", 0.0f } }, 12, true, false },
        { GameStatistics { { "attention", 85.0f }, { "reaction", 20.0f } }, 13, true, true },
    };
    for (const auto& c : cases) {
        settings().setPreviousScore(c.previous);
        auto& s = referenceGame();
        s.drawGameOverView();
        ASSERT_EQ(paper()->subviews().size(), c.views);
        // Paper, total track and value, total label, message, speed track and value.
        EXPECT_EQ(paperImage(2)->image(), kit::Image::named("statbarblue.png"));
        EXPECT_NE(paperLabel(3), nullptr);
        EXPECT_EQ(paperLabel(4)->text(),
            "This is the first time you have played so we can't compare your score yet! Play again to see your "
            "improvements!");
        EXPECT_EQ(paperImage(6)->image(), kit::Image::named("statbarblue.png"));
        // Attention follows: track, value and maybe its change bar.
        kit::ImageView* afterAttention = paperImage(9);
        EXPECT_EQ(afterAttention->image(), kit::Image::named(c.attentionBar ? "statbarred.png" : "statbar.png"));
        EXPECT_EQ(paperImage(c.views - 1)->image(),
            kit::Image::named(c.reactionBar ? "statbargreen.png" : "statbarblue.png"));
        EXPECT_EQ(settings().previousScore(),
            (GameStatistics { { "speed", 60.000004f }, { "attention", 80.0f }, { "reaction", 100.0f } }));
        dismiss();
    }
}

TEST_F(FlipsideGameOver, APointlessGameAndAFullOne)
{
    settings().setPreviousScore(referencePrevious());
    auto& s = referenceGame();
    s.setTotalScore(0);
    s.drawGameOverView();
    // Speed and reaction 0, attention 80: a total of 26.7 and empty bars.
    EXPECT_EQ(paperLabel(4)->text(), "26.7%");
    EXPECT_EQ(paperImage(7)->frame().width(), 0);
    EXPECT_EQ(paperImage(13)->frame().width(), 0);
    EXPECT_EQ(paperImage(14)->image(), kit::Image::named("statbarred.png"));
    EXPECT_EQ(paperImage(14)->frame().x(), 123);
    EXPECT_EQ(paperImage(14)->frame().width(), 170);
    EXPECT_EQ(paperLabel(5)->text(),
        "Sorry! Sincle last time  your speed, attention and reaction score has decreased, better luck next time!");
    EXPECT_EQ(settings().previousScore(),
        (GameStatistics { { "speed", 0.0f }, { "attention", 80.0f }, { "reaction", 0.0f } }));
    dismiss();

    // Everything at 100.
    settings().setPreviousScore(referencePrevious());
    auto& full = referenceGame();
    FlipsideTestApi::setIncorrectPairs(0);
    FlipsideTestApi::setConstantCount(10.0f);
    full.drawGameOverView();
    EXPECT_EQ(paperLabel(4)->text(), "100.0%");
    EXPECT_EQ(paperImage(2)->frame().width(), 170);
}

TEST_F(FlipsideGameOver, TheHeadingNamesTheDifficultyAsStored)
{
    usePreset("unending");
    auto& s = start();
    s.drawGameOverView();
    EXPECT_EQ(panelLabel(1)->text(), "You've completed all 100000 rounds\non unending difficulty");
    EXPECT_TRUE(achievements().empty());
}

// A whole last round of expert (5 x 5, 12 rounds: half the pairs is 72),
// played with a chosen count of pairs found before it.
class FlipsideGameOverLastRound : public FlipsideGameOver {
protected:
    FlipsideViewController& playLastRound(int32_t pairsBefore)
    {
        usePreset("expert");
        auto& s = start();
        s.setCurrentRound(12);
        s.displayRound();
        FlipsideTestApi::setCorrectPairs(pairsBefore);
        while (auto pair = findPair()) {
            tap(pair->first);
            tap(pair->second);
        }
        return s;
    }
};

TEST_F(FlipsideGameOverLastRound, TheDifficultysAchievementComesWithThePanelForMoreThanHalf)
{
    struct Case {
        int32_t pairsBefore;
        std::vector<std::string> achievements;
    };
    const Case cases[] = {
        { 60, { AchievementIds::spotlessRound, AchievementIds::spotlessGame } },
        { 61, { AchievementIds::spotlessRound, AchievementIds::spotlessGame, AchievementIds::expertMajority } },
    };
    for (const auto& c : cases) {
        settings().setPreviousScore(referencePrevious());
        size_t before = achievements().size();
        auto awarded = [&] {
            auto all = achievements();
            return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        };
        auto& s = playLastRound(c.pairsBefore);
        EXPECT_EQ(FlipsideTestApi::correctPairs(), c.pairsBefore + 12);
        // Nothing before the round has slid out.
        EXPECT_TRUE(awarded().empty());
        EXPECT_EQ(settings().previousScore(), referencePrevious());
        harness->advance(0.61);
        ASSERT_TRUE(s.gameOverView());
        EXPECT_EQ(awarded(), c.achievements);
        auto stored = settings().previousScore();
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->size(), 3u);
        EXPECT_EQ(stored->at("attention"), 100.0f);
        EXPECT_NE(*stored, referencePrevious());

        // The panel stays as it is built; nothing is awarded or stored again.
        auto panel = s.gameOverView();
        harness->advance(3);
        EXPECT_EQ(s.gameOverView(), panel);
        EXPECT_EQ(awarded(), c.achievements);
        EXPECT_EQ(settings().previousScore(), stored);
        dismiss();
    }
}

TEST_F(FlipsideGameOverLastRound, ItsButtonsOpenTheDashboardAndLeave)
{
    auto& s = playLastRound(0);
    harness->advance(3);
    ASSERT_TRUE(s.gameOverView());
    int clicks = soundCount("click");

    kit::Button* highscores = harness->buttonTitled("View highscores");
    ASSERT_NE(highscores, nullptr);
    EXPECT_EQ(highscores->frame(), kit::Rect(160 - 187 / 2.0f, 360, 187, 40));
    ASSERT_TRUE(harness->tap(highscores));
    EXPECT_EQ(count(networkCalls, "presentDashboard"), 1);
    EXPECT_EQ(soundCount("click"), clicks + 1);
    EXPECT_EQ(presenter.finished, 0);
    harness->advance(0.6);
    // The client's dashboard lies over the window, the panel beneath it.
    EXPECT_NE(harness->window()->subviews().back().get(), s.view());
    EXPECT_EQ(s.gameOverView()->superview(), s.view());

    kit::Button* back = nullptr;
    for (const auto& view : s.gameOverView()->subviews()) {
        auto* button = dynamic_cast<kit::Button*>(view.get());
        if (button && button->title() == "Back to main menu")
            back = button;
    }
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->frame(), kit::Rect(160 - 187 / 2.0f, 410, 187, 40));
    back->sendActions();
    EXPECT_EQ(presenter.finished, 1);
    EXPECT_EQ(presenter.last, &s);
}

}

namespace {

// The panel at 2x once it has slid in and its background has faded in,
// compared with its committed pictures: the fonts, alignment, colours and
// line counts of its labels, and its bars.
TEST_F(FlipsideGameOverLastRound, Snapshots)
{
    settings().setPreviousScore(referencePrevious());
    playLastRound(70);
    // Some wrong pairs too, for a loss of attention in red.
    FlipsideTestApi::setIncorrectPairs(30);
    // Long enough for the achievement banners to have come and gone.
    harness->advance(12);
    EXPECT_TRUE(looksAsDrawn(*harness, "flipside_gameover"));
    dismiss();

    settings().setPreviousScore(std::nullopt);
    playLastRound(0);
    // Long enough for the achievement banners to have come and gone.
    harness->advance(12);
    EXPECT_TRUE(looksAsDrawn(*harness, "flipside_gameover_first"));
}

}
