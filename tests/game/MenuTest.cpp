#include "app/AppClasses.h"
#include "app/ApplicationStorage.h"
#include "app/BrelvinAppDelegate.h"
#include "app/FlipsideViewController.h"
#include "app/MainViewController.h"
#include "backend/headless/Harness.h"
#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/Random.h"
#include "kit/Window.h"
#include "network/GameNetworkClient.h"
#include "tests/support/ApplicationStorageTestApi.h"
#include "tests/support/GameNetworkTestApi.h"
#include "tests/support/ReferencePicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

const char* firstPage[] = { "New game", "How to play", "Highscores" };
const char* secondPage[] = { "Easy", "Intermediate", "Hard", "Expert", "Unending" };

class MenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerAppClasses();
        ApplicationStorageTestApi::reset();
        GameNetworkTestApi::shutdown();
        ASSERT_TRUE(harness.launch());
        ASSERT_NE(menu(), nullptr);
        harness.advance(0.1);
        harness.platform().clearRecords();
    }
    void TearDown() override
    {
        GameNetworkTestApi::setCallObserver({});
        GameNetworkTestApi::shutdown();
        ApplicationStorageTestApi::reset();
    }

    MainViewController* menu() const
    {
        auto* delegate = BrelvinAppDelegate::shared();
        return delegate ? delegate->mainViewController().get() : nullptr;
    }
    kit::View* holder() const { return menu()->menuHolder().get(); }
    GameSettings& settings() { return *ApplicationStorage::sharedStorage()->gameSettings(); }

    kit::Button* holderButton(const std::string& title) const
    {
        for (const auto& view : holder()->subviews()) {
            auto* button = dynamic_cast<kit::Button*>(view.get());
            if (button && button->title() == title)
                return button;
        }
        return nullptr;
    }
    int clicks() const
    {
        auto names = harness.soundNames();
        return static_cast<int>(std::count(names.begin(), names.end(), "click"));
    }
    void goToDifficulties()
    {
        ASSERT_TRUE(harness.tap(holderButton("New game")));
        harness.advance(0.6);
    }
    // From the first page: "New game", then the difficulty, then the flip.
    FlipsideViewController* startGame(const std::string& title)
    {
        goToDifficulties();
        EXPECT_TRUE(harness.tap(holderButton(title)));
        auto* game = dynamic_cast<FlipsideViewController*>(menu()->modalViewController());
        harness.advance(1.0);
        return game;
    }
    void leaveGame(FlipsideViewController* game)
    {
        ASSERT_NE(game, nullptr);
        ASSERT_EQ(game->delegate(), menu());
        game->delegate()->flipsideViewControllerDidFinish(game);
        harness.advance(1.0);
        ASSERT_EQ(menu()->modalViewController(), nullptr);
    }
    // The numbers picture is the menu view's frontmost subview.
    bool numbersInFront() const
    {
        const auto& subviews = menu()->view()->subviews();
        return !subviews.empty() && subviews.back() == menu()->numbers();
    }

    backend::Harness harness;
};

}

TEST(MenuLayout, ButtonsStandAtTheirRowsForWholeAndFractionalImageSizes)
{
    struct Case {
        kit::Size image;
        float w, h, firstX, secondX;
    };
    const Case cases[] = {
        { { 187, 40 }, 187, 40, 67, 387 },
        // Truncated before halving: W 187, half 93.
        { { 187.9f, 40.6f }, 187, 40, 67, 387 },
        { { 188, 44 }, 188, 44, 66, 386 },
        { { 320, 40 }, 320, 40, 0, 320 },
    };
    const std::vector<std::pair<std::string, float>> rows = {
        { "New game", 282 },
        { "How to play", 324 },
        { "Highscores", 366 },
        { "Easy", 240 },
        { "Intermediate", 282 },
        { "Hard", 324 },
        { "Expert", 366 },
        { "Unending", 420 },
    };
    const std::vector<std::string> actions
        = { "newGame", "showHowTo", "highScores", "showInfo:", "showInfo:", "showInfo:", "showInfo:", "showInfo:" };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.image.width << " x " << c.image.height);
        auto layout = MainViewController::buttonLayout(c.image);
        ASSERT_EQ(layout.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(layout[i].title, rows[i].first);
            float x = i < 3 ? c.firstX : c.secondX;
            EXPECT_EQ(layout[i].frame, kit::Rect(x, rows[i].second, c.w, c.h)) << rows[i].first;
            EXPECT_EQ(layout[i].action, actions[i]);
        }
    }
}

TEST_F(MenuTest, LaunchShowsTheFirstPageWithTheTitleInFront)
{
    EXPECT_EQ(holder()->frame(), kit::Rect(0, 0, 640, 480));
    ASSERT_EQ(holder()->subviews().size(), 8u);
    // The real button art is 187 x 40 points.
    for (const char* title : firstPage) {
        kit::Button* button = holderButton(title);
        ASSERT_NE(button, nullptr) << title;
        EXPECT_EQ(button->frame().x(), 67) << title;
        EXPECT_EQ(button->frame().size, (kit::Size { 187, 40 }));
        EXPECT_EQ(button->frameInWindow().x(), 67) << title;
        EXPECT_EQ(button->titleFont(), kit::Font::boldSystemFont(15));
        EXPECT_EQ(button->backgroundImage(), kit::Image::named("mainmenu_buttons.png"));
    }
    for (const char* title : secondPage) {
        ASSERT_NE(holderButton(title), nullptr) << title;
        EXPECT_EQ(holderButton(title)->frame().x(), 387) << title;
        EXPECT_GE(holderButton(title)->frameInWindow().x(), 320) << title << " is off screen to the right";
    }
    EXPECT_TRUE(numbersInFront());
    EXPECT_TRUE(looksAsDrawn(harness, "menu_first_page"));
}

TEST_F(MenuTest, NewGameSlidesToTheDifficultiesWithOneClick)
{
    ASSERT_TRUE(harness.tap(holderButton("New game")));
    EXPECT_EQ(clicks(), 1);
    // The model value moves at once; the drawn holder follows over 0.5 s,
    // easing in and out: half way at 0.25 s, not yet there at 0.45 s.
    EXPECT_EQ(holder()->frame().x(), -320);
    harness.advance(0.25);
    EXPECT_NEAR(holder()->presentationFrame().x(), -160, 1);
    EXPECT_TRUE(numbersInFront());
    EXPECT_TRUE(looksAsDrawn(harness, "menu_slide_middle"));
    harness.advance(0.2);
    float drawnX = holder()->presentationFrame().x();
    EXPECT_GT(drawnX, -319);
    EXPECT_LT(drawnX, -300);

    harness.advance(0.06);
    EXPECT_EQ(holder()->presentationFrame().x(), -320);
    for (const char* title : secondPage)
        EXPECT_EQ(holderButton(title)->frameInWindow().x(), 67) << title << " centred on the screen";
    for (const char* title : firstPage)
        EXPECT_LE(holderButton(title)->frameInWindow().maxX(), 0) << title << " off screen to the left";
    EXPECT_TRUE(numbersInFront());
    EXPECT_EQ(clicks(), 1);
    EXPECT_TRUE(looksAsDrawn(harness, "menu_second_page"));
}

// A flipping screen is seen as one picture cut at its own bounds: the menu's
// page off the screen (the first page's buttons left of it while the
// difficulties show) does not come squashed into view beside it, on the way
// into a game or back, and the play screen unfolds whole.
TEST_F(MenuTest, AFlipShowsEachScreenCutAtItsOwnBounds)
{
    goToDifficulties();
    kit::Random::seed(4);
    ASSERT_TRUE(harness.tap(holderButton("Easy")));
    auto* game = dynamic_cast<FlipsideViewController*>(menu()->modalViewController());
    ASSERT_NE(game, nullptr);
    harness.advance(0.25);
    float squash = menu()->view()->presentation().transform.a;
    EXPECT_GT(squash, 0.3f);
    EXPECT_LT(squash, 0.7f);
    EXPECT_TRUE(looksAsDrawn(harness, "menu_folding"));
    harness.advance(0.3);
    ASSERT_EQ(game->view()->superview(), harness.window());
    EXPECT_LT(game->view()->presentation().transform.a, 0.8f);
    EXPECT_TRUE(looksAsDrawn(harness, "flipside_unfolding"));
    harness.advance(0.5);

    game->delegate()->flipsideViewControllerDidFinish(game);
    harness.advance(0.55);
    ASSERT_EQ(menu()->view()->superview(), harness.window());
    EXPECT_LT(menu()->view()->presentation().transform.a, 0.8f);
    EXPECT_TRUE(looksAsDrawn(harness, "menu_unfolding"));
}

TEST_F(MenuTest, APressDuringTheSlideDoesNotMoveTheHolderAgain)
{
    ASSERT_TRUE(harness.tap(holderButton("New game")));
    harness.advance(0.05);
    // The button has barely moved; the holder takes no touches while it slides.
    harness.tap({ 150, 302 });
    harness.advance(1.0);
    EXPECT_EQ(holder()->frame().x(), -320);
    EXPECT_EQ(clicks(), 1);
}

TEST_F(MenuTest, EachDifficultyWritesItsRowAndStartsAGame)
{
    struct Row {
        const char* title;
        const char* key;
        int32_t gridSize, steps, totalTime, perIncrement;
        const char* highscoreCode;
        int32_t difficultyExtra, noRounds;
        std::vector<std::string> functions;
    };
    const Row rows[] = {
        { "Easy", "easy", 4, 3, 25, 4, "471354", 50, 12, { "+" } },
        { "Intermediate", "intermediate", 5, 4, 20, 3, "471364", 50, 12, { "+", "-" } },
        { "Hard", "hard", 5, 6, 15, 2, "471374", 120, 12, { "+", "-" } },
        { "Expert", "expert", 5, 9, 10, 1, "471384", 170, 12, { "+", "-" } },
        { "Unending", "unending", 5, 4, 20, 2, "", 50, 100000, { "+", "-" } },
    };
    const GameStatistics previous { { "speed", 55.5f }, { "attention", 70 }, { "reaction", 33.25f } };
    settings().setNoNos(3);
    settings().setPreviousScore(previous);

    for (const auto& row : rows) {
        SCOPED_TRACE(row.title);
        goToDifficulties();
        harness.platform().clearRecords();
        ASSERT_TRUE(harness.tap(holderButton(row.title)));
        EXPECT_EQ(clicks(), 1);

        EXPECT_EQ(settings().gridSize(), row.gridSize);
        EXPECT_EQ(settings().steps(), row.steps);
        EXPECT_EQ(settings().totalTime(), row.totalTime);
        EXPECT_EQ(settings().perIncrement(), row.perIncrement);
        ASSERT_TRUE(settings().highscoreCode().has_value()) << "the empty text, not an absent one";
        EXPECT_EQ(*settings().highscoreCode(), row.highscoreCode);
        EXPECT_EQ(settings().difficultyExtra(), row.difficultyExtra);
        EXPECT_EQ(settings().noRounds(), row.noRounds);
        EXPECT_EQ(settings().selectedDifficulty(), std::optional<std::string>(row.key));
        EXPECT_EQ(settings().availableFunctions(), row.functions);
        EXPECT_EQ(settings().noNos(), 3);
        EXPECT_TRUE(settings().soundOn());
        EXPECT_EQ(settings().previousScore(), std::optional<GameStatistics>(previous));

        auto* game = dynamic_cast<FlipsideViewController*>(menu()->modalViewController());
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->interfaceName(), "FlipsideView");
        EXPECT_EQ(game->modalTransitionStyle(), kit::ModalTransitionStyle::FlipHorizontal);
        // Behind the play screen the holder goes back to the first page.
        EXPECT_EQ(holder()->frame().x(), 0);
        harness.advance(1.0);
        leaveGame(game);
        EXPECT_EQ(holderButton("New game")->frameInWindow().x(), 67);
    }
}

TEST_F(MenuTest, ALaterChoiceReplacesTheEarlierOne)
{
    leaveGame(startGame("Expert"));
    leaveGame(startGame("Easy"));
    EXPECT_EQ(settings().gridSize(), 4);
    EXPECT_EQ(settings().steps(), 3);
    EXPECT_EQ(settings().totalTime(), 25);
    EXPECT_EQ(settings().perIncrement(), 4);
    EXPECT_EQ(settings().highscoreCode(), std::optional<std::string>("471354"));
    EXPECT_EQ(settings().difficultyExtra(), 50);
    EXPECT_EQ(settings().noRounds(), 12);
    EXPECT_EQ(settings().selectedDifficulty(), std::optional<std::string>("easy"));
    EXPECT_EQ(settings().availableFunctions(), std::vector<std::string> { "+" });
}

TEST_F(MenuTest, WithSoundOffADifficultyIsSilentButStillSetsItsRow)
{
    settings().setSoundOn(false);
    FlipsideViewController* game = startGame("Hard");
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(settings().selectedDifficulty(), std::optional<std::string>("hard"));
    EXPECT_FALSE(settings().soundOn());
    leaveGame(game);
}

TEST_F(MenuTest, AnUnknownTitleWritesNothingAndStillPresentsThePlayScreen)
{
    auto stray = kit::View::make<kit::Button>(kit::Rect(0, 0, 10, 10));
    stray->setTitle("Nightmare");
    for (kit::Object* sender : { static_cast<kit::Object*>(stray.get()), static_cast<kit::Object*>(nullptr) }) {
        goToDifficulties();
        harness.platform().clearRecords();
        menu()->showInfo(sender);
        EXPECT_EQ(clicks(), 1);
        EXPECT_EQ(settings().gridSize(), 0);
        EXPECT_EQ(settings().noRounds(), 15);
        EXPECT_FALSE(settings().highscoreCode().has_value());
        EXPECT_FALSE(settings().selectedDifficulty().has_value());
        EXPECT_TRUE(settings().availableFunctions().empty());
        auto* game = dynamic_cast<FlipsideViewController*>(menu()->modalViewController());
        ASSERT_NE(game, nullptr);
        harness.advance(1.0);
        leaveGame(game);
        EXPECT_EQ(holder()->frame().x(), 0);
    }
}

TEST_F(MenuTest, HighscoresOpensTheDashboardWithOneClick)
{
    std::vector<std::string> calls;
    GameNetworkTestApi::setCallObserver([&](const std::string& call) { calls.push_back(call); });
    ASSERT_TRUE(harness.tap(holderButton("Highscores")));
    EXPECT_EQ(calls, std::vector<std::string> { "presentDashboard" });
    harness.advance(0.6);
    // The client's own dashboard now lies over the menu.
    ASSERT_FALSE(harness.window()->subviews().empty());
    EXPECT_NE(harness.window()->subviews().back().get(), menu()->view());
    EXPECT_EQ(harness.window()->subviews().back()->frameInWindow(), kit::Rect(0, 0, 320, 480));
    EXPECT_EQ(clicks(), 1);
    EXPECT_EQ(menu()->modalViewController(), nullptr);
    EXPECT_EQ(holder()->frame().x(), 0);
}
