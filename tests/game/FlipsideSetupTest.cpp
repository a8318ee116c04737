#include "FlipsideFixture.h"
#include "tests/support/FlipsideTestApi.h"

namespace {

using FlipsideSetUp = FlipsideFixture;

TEST_F(FlipsideSetUp, StartsRoundOneWithItsStartingValues)
{
    usePreset("hard");
    auto& s = start();

    EXPECT_EQ(s.multiplier(), GameRules::startingMultiplier);
    EXPECT_EQ(s.currentRound(), 1);
    EXPECT_EQ(s.gridSize(), 5);
    EXPECT_EQ(s.maxTime(), 15);
    EXPECT_EQ(s.noRounds(), 12);
    EXPECT_EQ(s.timeStart(), 15);
    EXPECT_EQ(s.mathTimeLeft(), 0);
    EXPECT_EQ(s.totalScore(), 0);
    EXPECT_EQ(s.pairsFound(), 0);
    EXPECT_TRUE(FlipsideTestApi(s).isLightboxHidden());
    EXPECT_EQ(FlipsideTestApi::highestTime(), 15);
    EXPECT_EQ(FlipsideTestApi::correctPairs(), 0);
    EXPECT_EQ(FlipsideTestApi::incorrectPairs(), 0);
    EXPECT_EQ(FlipsideTestApi::fastestPair(), 0.0f);
    EXPECT_EQ(FlipsideTestApi::constantCount(), 0.0f);
    EXPECT_EQ(s.powerUps(), powerUpKinds());
    EXPECT_TRUE(s.selectedButtons().empty());
    EXPECT_EQ(s.lightBox(), nullptr);
    EXPECT_EQ(s.gameOverView(), nullptr);

    // The heads-up display and the task line.
    EXPECT_EQ(s.timeLbl()->text(), "15");
    EXPECT_EQ(s.roundLbl()->text(), "Round 1/12");
    EXPECT_EQ(s.multiplierLbl()->text(), "x 1");
    EXPECT_EQ(s.equalsLbl()->text(), std::to_string(s.total()));
    EXPECT_GE(s.total(), 6);
    EXPECT_LE(s.total(), 29);

    // The timers of the table.
    ASSERT_TRUE(s.constantTimer());
    EXPECT_DOUBLE_EQ(s.constantTimer()->interval(), GameRules::stopwatchInterval);
    EXPECT_TRUE(s.constantTimer()->repeats());
    ASSERT_TRUE(s.clock());
    EXPECT_DOUBLE_EQ(s.clock()->interval(), GameRules::clockInterval);
    EXPECT_TRUE(s.clock()->repeats());
    EXPECT_EQ(s.clearUpTimer(), nullptr);
    EXPECT_EQ(s.mathPowerTimer(), nullptr);

    // The dial, the grid and the touch circle, added to the playing interface in that order.
    const auto& layers = s.interfaceView()->subviews();
    auto at = [&](const kit::View* v) {
        return std::find_if(layers.begin(), layers.end(), [&](auto& p) { return p.get() == v; }) - layers.begin();
    };
    ASSERT_TRUE(s.circleHolder());
    EXPECT_EQ(s.circleHolder()->frame(), kit::Rect(5, 5, 54, 54));
    EXPECT_EQ(s.circleHolder()->subviews().size(), 4u);
    EXPECT_LT(at(s.circleHolder().get()), at(s.gridView().get()));
    EXPECT_LT(at(s.gridView().get()), at(s.touchCircle().get()));
    EXPECT_TRUE(s.touchCircle()->isHidden());
    EXPECT_EQ(s.circle()->finish(), 360);
}

TEST_F(FlipsideSetUp, DrawsRandomValuesInTheOrderOfItsSteps)
{
    // Intermediate: 20 s (not a multiple of 3, so the set-up's clock update
    // draws for a spawn), steps 4, "+" and "-".
    usePreset("intermediate");
    std::vector<uint32_t> script {
        5, // the set-up's update finds a power-up due ...
        7, // ... draws for its look, but there is no grid yet to place it on
        11, // the target: 4 + 11 % 16 = 15
        1, // the operator: "-"
    };
    for (uint32_t x = 0; x < 12; ++x)
        script.push_back(x); // the twelve pairs: (x, 15 + x)
    for (uint32_t i = 0; i < 24; ++i)
        script.push_back(i); // a shuffle that leaves every number in place
    script.push_back(3); // the centre's kind: Multiplier reset
    kit::Random::script(script);

    auto& s = start();
    EXPECT_EQ(kit::Random::scriptedLeft(), 0u);
    EXPECT_EQ(s.total(), 15);
    EXPECT_EQ(FlipsideTestApi::mathType(), 1);
    EXPECT_EQ(s.mathTypeLbl()->text(), "-");
    std::vector<std::string> titles;
    for (int k = 0; k < 25; ++k)
        titles.push_back(cell(k)->title());
    std::vector<std::string> expected;
    for (int x = 0; x < 12; ++x) {
        expected.push_back(std::to_string(x));
        expected.push_back(std::to_string(15 + x));
    }
    expected.insert(expected.begin() + 12, "MR");
    EXPECT_EQ(titles, expected);
    EXPECT_TRUE(showsBadge(cell(12), "multiplierResetButton"));
}

TEST_F(FlipsideSetUp, ASecondGameStartsCleanWhateverTheFirstLeft)
{
    usePreset("hard");
    start();
    FlipsideTestApi::setCorrectPairs(40);
    FlipsideTestApi::setIncorrectPairs(7);
    FlipsideTestApi::setFastestPair(0.25f);
    FlipsideTestApi::setMathPower(true);
    screen->setTotalScore(900);
    screen->setMultiplier(9);
    harness->advance(3);
    EXPECT_GT(FlipsideTestApi::constantCount(), 1.0f);
    screen->mainMenu();
    EXPECT_EQ(presenter.finished, 1);
    dismiss();

    auto& s = start();
    EXPECT_EQ(FlipsideTestApi::constantCount(), 0.0f);
    EXPECT_EQ(FlipsideTestApi::correctPairs(), 0);
    EXPECT_EQ(FlipsideTestApi::incorrectPairs(), 0);
    EXPECT_EQ(FlipsideTestApi::fastestPair(), 0.0f);
    EXPECT_FALSE(FlipsideTestApi::mathPower());
    EXPECT_EQ(s.totalScore(), 0);
    EXPECT_EQ(s.multiplier(), GameRules::startingMultiplier);
    EXPECT_EQ(s.currentRound(), 1);
    EXPECT_TRUE(FlipsideTestApi(s).isLightboxHidden());
    // Its number cells are in the ordinary look, not Math Power's.
    EXPECT_TRUE(shows(cell(0), CellLook::InPlay));
}

TEST_F(FlipsideSetUp, TheStopwatchCountsTicksUntilTheGameEnds)
{
    usePreset("easy");
    start();
    // Ticks at 0.0166 s, 0.0332 s, ...: one hundred by 1.665 s.
    harness->advance(1.665);
    EXPECT_EQ(FlipsideTestApi::constantCount(), 0x1.ffffeap-1f);

    // It runs through a round's end and the change to the next round.
    screen->setTimeStart(1);
    float before = FlipsideTestApi::constantCount();
    harness->advance(2.0);
    EXPECT_EQ(screen->currentRound(), 2);
    float expected = before;
    for (int i = 0; i < 120; ++i)
        expected = GameRules::stopwatchTick(expected);
    EXPECT_NEAR(FlipsideTestApi::constantCount(), expected, 0.0100001f);

    // Leaving the game stops it for good.
    screen->mainMenu();
    EXPECT_TRUE(stopped(screen->constantTimer()));
    float final = FlipsideTestApi::constantCount();
    harness->advance(5);
    EXPECT_EQ(FlipsideTestApi::constantCount(), final);
}

TEST_F(FlipsideSetUp, DoneReportsToThePresenterAndStopsNothing)
{
    usePreset("hard");
    auto& s = start();
    s.done(nullptr);
    EXPECT_EQ(presenter.finished, 1);
    EXPECT_EQ(presenter.last, &s);
    EXPECT_FALSE(stopped(s.clock()));
    EXPECT_FALSE(stopped(s.constantTimer()));
}

TEST_F(FlipsideSetUp, NoTimerFiresIntoAScreenThatIsGone)
{
    usePreset("hard");
    start();
    // A judged pair leaves a clear-up timer waiting, and the clock and the stopwatch run.
    auto pair = findPair();
    ASSERT_TRUE(pair);
    tap(pair->first);
    tap(pair->second);
    std::weak_ptr<FlipsideViewController> weak = screen;
    std::weak_ptr<kit::Timer> clearUp = screen->clearUpTimer();
    ASSERT_FALSE(clearUp.expired());
    ASSERT_GT(clearUp.lock()->fireDate(), harness->now() + 1);
    // Held past the screen: the task line the clear-up would empty.
    std::shared_ptr<kit::Label> taskLine = screen->numberOneLbl();
    std::string picked = taskLine->text();
    ASSERT_FALSE(picked.empty());
    dismiss();
    EXPECT_TRUE(weak.expired());
    float count = FlipsideTestApi::constantCount();
    harness->advance(3);
    EXPECT_EQ(FlipsideTestApi::constantCount(), count);
    // The clear-up came due with its screen gone: it did nothing, and the
    // run loop let the spent timer go.
    EXPECT_EQ(taskLine->text(), picked);
    EXPECT_TRUE(clearUp.expired());
}

}
