#include "FlipsideFixture.h"

#include "tests/support/ReferencePicture.h"

#include "app/AppClasses.h"
#include "app/MainViewController.h"
#include "network/DashboardView.h"
#include "network/GameNetworkService.h"
#include "tests/support/ClientCalls.h"
#include "tests/support/FlipsideTestApi.h"
#include "tests/support/GameNetworkTestApi.h"

#include <cstdlib>
#include <ctime>

namespace {

// The real program, launched from its main window: games started from the
// menu and left again.
class FlipsideThroughMenu : public FlipsideFixture {
protected:
    void SetUp() override
    {
        FlipsideFixture::SetUp();
        registerAppClasses();
        GameNetworkTestApi::shutdown();
        ASSERT_TRUE(harness->launch());
        harness->advance(0.1);
    }
    MainViewController* menu() const { return BrelvinAppDelegate::shared()->mainViewController().get(); }
};

// The menu presents the play screen, a whole game is played, and "Back to
// main menu" hands the screen back to be dismissed.
TEST_F(FlipsideThroughMenu, AWholeGameFromTheMenuAndBack)
{
    // The dashboard dates its scores: a fixed moment, in UTC.
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    GameNetworkTestApi::setClock([] { return int64_t { 1765886400 }; }); // 16 Dec 2025, 12:00
    ClientCallRecorder client;
    ASSERT_TRUE(harness->tap(harness->buttonTitled("New game")));
    harness->advance(0.6);
    ASSERT_TRUE(harness->tap(harness->buttonTitled("Intermediate")));
    harness->advance(1.0);
    auto* presented = dynamic_cast<FlipsideViewController*>(menu()->modalViewController());
    ASSERT_NE(presented, nullptr);
    screen = std::dynamic_pointer_cast<FlipsideViewController>(presented->shared_from_this());
    EXPECT_EQ(screen->delegate(), menu());
    EXPECT_EQ(screen->gridSize(), 5);
    EXPECT_TRUE(looksAsDrawn(*harness, "flipside_from_menu"));

    while (screen->currentRound() <= 12) {
        for (int i = 0; i < 40 && screen->gridView()->runningAnimations() > 0; ++i)
            harness->advance(0.05);
        while (auto pair = findPair()) {
            tap(pair->first);
            harness->advance(0.15);
            tap(pair->second);
            harness->advance(0.15);
        }
        harness->advance(0.7);
    }
    harness->advance(2);
    EXPECT_EQ(FlipsideTestApi::correctPairs(), 144);
    std::string score = std::to_string(screen->totalScore());
    EXPECT_EQ(logCount("Highscore of " + score + " given to leaderboard 471364"), 1);
    EXPECT_EQ(client.named("postHighScore"),
        (std::vector<GameNetworkTestApi::Call> { { "postHighScore", { score, "471364", "empty", "empty" } } }));
    // The panel, with the banner of the clean game over it.
    EXPECT_TRUE(looksAsDrawn(*harness, "flipside_game_over"));

    // The score reached its difficulty's board under the game's name: the
    // dashboard that "View highscores" opens lists it, once.
    harness->advance(6);
    ASSERT_TRUE(harness->tap(harness->buttonTitled("View highscores")));
    harness->advance(0.5);
    auto& service = network::GameNetworkService::shared();
    network::DashboardView* dashboard = service.dashboard();
    ASSERT_NE(dashboard, nullptr);
    EXPECT_EQ(dashboard->content().heading, "Quillix");
    const network::DashboardContent::Board* board = nullptr;
    for (const auto& b : dashboard->content().boards)
        board = b.id == "471364" ? &b : board;
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->games, 1);
    ASSERT_EQ(board->rows.size(), 1u);
    EXPECT_EQ(board->rows[0].score, score);
    auto history = service.store().scoreHistory("471364");
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].score, screen->totalScore());
    EXPECT_EQ(history[0].player, "Quillix");
    EXPECT_TRUE(looksAsDrawn(*harness, "dashboard"));
    ASSERT_TRUE(harness->tap(dashboard->closeButton()));
    harness->advance(0.5);
    EXPECT_EQ(service.dashboard(), nullptr);

    std::weak_ptr<FlipsideViewController> weak = screen;
    screen.reset();
    ASSERT_TRUE(harness->tap(harness->buttonTitled("Back to main menu")));
    harness->advance(1.5);
    EXPECT_EQ(menu()->modalViewController(), nullptr);
    EXPECT_TRUE(weak.expired());
    EXPECT_NE(harness->buttonTitled("New game"), nullptr);
    harness->advance(3);
}

// The real program: a game from the menu, paused, the instructions looked
// at, then left through "Main menu" back to the menu.
TEST_F(FlipsideThroughMenu, PauseLookAtTheInstructionsAndLeaveForTheMenu)
{
    ASSERT_TRUE(harness->tap(harness->buttonTitled("New game")));
    harness->advance(0.6);
    ASSERT_TRUE(harness->tap(harness->buttonTitled("Hard")));
    harness->advance(1.0);
    auto* game = dynamic_cast<FlipsideViewController*>(menu()->modalViewController());
    ASSERT_NE(game, nullptr);
    std::weak_ptr<kit::Object> weak = game->weak_from_this();

    harness->tap(kit::Point { 290, 32 });
    harness->advance(0.6);
    int left = game->timeStart();
    ASSERT_TRUE(harness->tap(harness->buttonTitled("How to play")));
    harness->advance(1.0);
    EXPECT_EQ(harness->buttonTitled("Return to game"), nullptr) << "the instructions cover the game";
    ASSERT_TRUE(harness->tap(harness->buttonTitled("Done")));
    harness->advance(1.0);
    EXPECT_EQ(game->modalViewController(), nullptr);
    EXPECT_EQ(menu()->modalViewController(), game) << "back to the paused game, not the menu";
    EXPECT_EQ(game->timeStart(), left);

    ASSERT_TRUE(harness->tap(harness->buttonTitled("Main menu")));
    harness->advance(1.5);
    EXPECT_EQ(menu()->modalViewController(), nullptr);
    EXPECT_TRUE(weak.expired());
    EXPECT_NE(harness->buttonTitled("New game"), nullptr);
    EXPECT_EQ(logIndex("Highscore of"), -1);
}

}
