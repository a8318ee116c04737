#include "FlipsideFixture.h"

#include "app/AppClasses.h"
#include "app/MainViewController.h"

namespace {

// The real program: a game from the menu, paused, the instructions looked
// at, then left through "Main menu" back to the menu.
class FlipsidePauseThroughMenu : public FlipsideFixture {
protected:
    void SetUp() override
    {
        FlipsideFixture::SetUp();
        registerAppClasses();
        GameNetworkClient::shutdownForTesting();
        ASSERT_TRUE(harness->launch());
        harness->advance(0.1);
    }
    MainViewController* menu() const { return BrelvinAppDelegate::shared()->mainViewController().get(); }
};

TEST_F(FlipsidePauseThroughMenu, PauseLookAtTheInstructionsAndLeaveForTheMenu)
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
