#include "FlipsideFixture.h"
#include "tests/support/FlipsideTestApi.h"

namespace {

class FlipsideWholeGame : public FlipsideFixture {
protected:
    // Waits for the grid to stand still, as a player's eye does.
    void waitForGrid()
    {
        for (int i = 0; i < 40 && screen->gridView()->runningAnimations() > 0; ++i)
            harness->advance(0.05);
    }
};

TEST_F(FlipsideWholeGame, APlayerWhoFindsEveryPair)
{
    usePreset("hard");
    start();
    int rounds = 0;
    // What the player saw each pair earn: the "+N" rising from it.
    int64_t shown = 0;
    while (screen->currentRound() <= 12) {
        waitForGrid();
        ++rounds;
        while (auto pair = findPair()) {
            tap(pair->first);
            harness->advance(0.1);
            tap(pair->second);
            std::string points = screen->touchCircleLabel()->text();
            EXPECT_EQ(points.rfind('+', 0), 0u) << points;
            shown += GameRules::intValue(points);
            EXPECT_EQ(screen->scoreLbl()->text(), std::to_string(shown));
            harness->advance(0.1);
        }
        EXPECT_TRUE(FlipsideTestApi(*screen).isRoundOver()) << "round " << screen->currentRound();
        harness->advance(0.7);
        ASSERT_LT(rounds, 13);
    }
    harness->advance(2);

    EXPECT_EQ(rounds, 12);
    EXPECT_EQ(FlipsideTestApi::correctPairs(), 144);
    EXPECT_EQ(FlipsideTestApi::incorrectPairs(), 0);
    // Every pair took 0.1 s: five to seven stopwatch ticks of 0.01.
    EXPECT_GE(FlipsideTestApi::fastestPair(), 0.049f);
    EXPECT_LE(FlipsideTestApi::fastestPair(), 0.071f);
    int score = screen->totalScore();
    EXPECT_GT(score, 144 * 20);
    EXPECT_EQ(score, shown) << "the score is the sum of the points each pair showed";
    std::vector<std::string> expected(12, AchievementIds::spotlessRound);
    expected.push_back(AchievementIds::spotlessGame);
    // More than half of the pairs found: the difficulty's own achievement.
    expected.push_back(AchievementIds::hardMajority);
    EXPECT_EQ(achievements(), expected);
    EXPECT_EQ(logCount("Highscore of " + std::to_string(score) + " given to leaderboard 471374"), 1);
    EXPECT_EQ(count(networkCalls, "postHighScore"), 1);
    ASSERT_TRUE(screen->gameOverView());
    EXPECT_FLOAT_EQ(screen->gameOverView()->frame().x(), 0);
    float stopwatch = FlipsideTestApi::constantCount();
    harness->advance(5);
    EXPECT_EQ(FlipsideTestApi::constantCount(), stopwatch);

    // Back to the menu; the screen goes, and nothing of it fires again.
    ASSERT_TRUE(harness->tap(harness->buttonTitled("Back to main menu")));
    EXPECT_EQ(presenter.finished, 1);
    std::weak_ptr<FlipsideViewController> weak = screen;
    dismiss();
    EXPECT_TRUE(weak.expired());
    harness->advance(5);
}

TEST_F(FlipsideWholeGame, APlayerWhoTapsWrongPairsAndLetsTheClockRunOut)
{
    usePreset("easy");
    start();
    int rounds = 0;
    while (screen->currentRound() <= 12) {
        waitForGrid();
        ++rounds;
        for (int i = 0; i < 2; ++i) {
            auto pair = findWrongPair();
            ASSERT_TRUE(pair);
            tap(pair->first);
            harness->advance(0.2);
            tap(pair->second);
            harness->advance(0.2);
        }
        // The round ends on the clock, and the next one starts 0.6 s later.
        int round = screen->currentRound();
        for (int i = 0; i < 40 && screen->currentRound() == round; ++i)
            harness->advance(1.0);
        EXPECT_EQ(screen->currentRound(), round + 1);
        ASSERT_LT(rounds, 13);
    }
    harness->advance(2);

    EXPECT_EQ(rounds, 12);
    EXPECT_EQ(FlipsideTestApi::correctPairs(), 0);
    // Two wrong pairs and sixteen numbers left over in each round.
    EXPECT_EQ(FlipsideTestApi::incorrectPairs(), 12 * (2 + 16));
    EXPECT_EQ(screen->totalScore(), 0);
    EXPECT_EQ(screen->multiplier(), GameRules::startingMultiplier);
    EXPECT_TRUE(achievements().empty());
    EXPECT_EQ(logCount("Highscore of 0 given to leaderboard 471354"), 1);
    ASSERT_TRUE(screen->gameOverView());

    std::weak_ptr<FlipsideViewController> weak = screen;
    dismiss();
    EXPECT_TRUE(weak.expired());
    harness->advance(5);
}

TEST_F(FlipsideWholeGame, AScreenLeftMidRoundAndReleasedFiresNothing)
{
    usePreset("hard");
    start();
    auto pair = findPair();
    ASSERT_TRUE(pair);
    tap(pair->first);
    tap(pair->second);
    // Left without ending the game: its clock, stopwatch, touch circle and
    // clear-up timer are all still due when it goes.
    std::weak_ptr<FlipsideViewController> weak = screen;
    dismiss();
    ASSERT_TRUE(weak.expired());
    float stopwatch = FlipsideTestApi::constantCount();
    harness->advance(3);
    EXPECT_EQ(FlipsideTestApi::constantCount(), stopwatch);
}

}
