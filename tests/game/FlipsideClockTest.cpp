#include "FlipsideFixture.h"
#include "tests/support/FlipsideTestApi.h"

namespace {

using FlipsideClock = FlipsideFixture;

TEST_F(FlipsideClock, CountDownReplacesTheRunningClock)
{
    usePreset("hard");
    auto& s = start();
    std::shared_ptr<kit::Timer> old = s.clock();
    harness->advance(0.5);
    s.countDown();
    EXPECT_TRUE(std::isinf(old->fireDate()));
    ASSERT_NE(s.clock(), old);
    EXPECT_TRUE(s.clock()->repeats());
    EXPECT_DOUBLE_EQ(s.clock()->fireDate(), harness->now() + 1.0);
    // The label is not touched; the next tick comes a full second later.
    harness->advance(0.99);
    EXPECT_EQ(s.timeStart(), 15);
    harness->advance(0.02);
    EXPECT_EQ(s.timeStart(), 14);
    EXPECT_EQ(s.timeLbl()->text(), "14");
}

TEST_F(FlipsideClock, EveryTickTakesASecondAndUpdates)
{
    usePreset("hard");
    auto& s = start();
    harness->advance(3.01);
    EXPECT_EQ(s.timeStart(), 12);
    EXPECT_EQ(s.timeLbl()->text(), "12");
    EXPECT_EQ(s.circle()->finish(), 288);
}

TEST_F(FlipsideClock, TheDialIsRebuiltFromFourFreshLayers)
{
    usePreset("hard");
    auto& s = start();
    auto holder = s.circleHolder();
    std::vector<std::shared_ptr<kit::View>> before = holder->subviews();
    std::shared_ptr<GraphView> wedge = s.circle();
    s.parseTime();
    EXPECT_EQ(s.circleHolder(), holder);
    const auto& after = holder->subviews();
    ASSERT_EQ(after.size(), 4u);
    for (const auto& layer : after) {
        EXPECT_EQ(layer->frame(), kit::Rect(0, 0, 54, 54));
        for (const auto& old : before)
            EXPECT_NE(layer, old);
    }
    EXPECT_EQ(after[1], s.circle());
    EXPECT_NE(s.circle(), wedge);
    EXPECT_EQ(wedge->superview(), nullptr);
    auto image = [&](size_t i) { return std::dynamic_pointer_cast<kit::ImageView>(after[i])->image(); };
    EXPECT_EQ(image(0), kit::Image::named("timer_background.png"));
    EXPECT_EQ(image(2), kit::Image::named("timer-center.png"));
    EXPECT_EQ(image(3), kit::Image::named("timerOverlay.png"));
    EXPECT_TRUE(s.circle()->backgroundColor().isClear());

    // Its colour follows Math Power.
    EXPECT_EQ(*s.circle()->colour(), GraphView::defaultColour());
    FlipsideTestApi::setMathPower(true);
    s.parseTime();
    EXPECT_EQ(*s.circle()->colour(), GraphView::mathPowerColour());
}

TEST_F(FlipsideClock, SweepAndHighestTime)
{
    usePreset("intermediate");
    auto& s = start();
    struct Case {
        int left, highest, degrees, highestAfter;
    };
    const Case cases[] = {
        { 20, 20, 360, 20 },
        { 19, 20, 342, 20 },
        { 1, 20, 18, 20 },
        { 13, 20, 233, 20 },
        { 13, 15, 311, 15 },
        { 0, 20, 0, 20 },
        { -1, 20, -18, 20 },
        // Seconds above the full time fill the dial and become its scale.
        { 24, 20, 360, 24 },
    };
    for (const auto& c : cases) {
        s.setTimeStart(c.left);
        FlipsideTestApi::setHighestTime(c.highest);
        s.parseTime();
        EXPECT_EQ(s.circle()->finish(), c.degrees) << c.left << " of " << c.highest;
        EXPECT_EQ(FlipsideTestApi::highestTime(), c.highestAfter);
    }
}

TEST_F(FlipsideClock, AtZeroTheRoundEndsAndTheClockStops)
{
    usePreset("hard");
    auto& s = start();
    s.setTimeStart(1);
    int vibrations = harness->platform().vibrations();
    harness->advance(1.0);
    EXPECT_EQ(s.timeLbl()->text(), "0");
    EXPECT_TRUE(FlipsideTestApi(s).isRoundOver());
    EXPECT_TRUE(stopped(s.clock()));
    EXPECT_EQ(s.circle()->finish(), 0);
    EXPECT_EQ(harness->platform().vibrations(), vibrations + 1);
    // A later update at 0 or less does not end the round again.
    int charged = FlipsideTestApi::incorrectPairs();
    s.adjustTime(-3);
    EXPECT_EQ(s.timeStart(), -3);
    EXPECT_EQ(s.timeLbl()->text(), "0");
    EXPECT_EQ(FlipsideTestApi::incorrectPairs(), charged);
    harness->advance(0.65);
    EXPECT_EQ(s.currentRound(), 2);
    EXPECT_EQ(s.timeStart(), 15);
}

TEST_F(FlipsideClock, VibratesInTheLastFiveSecondsOnlyWithSoundOn)
{
    usePreset("hard");
    auto& s = start();
    s.setTimeStart(7);
    struct Step {
        int adjust; // 0: a tick
        int vibrations; // total since the start of the table
    };
    const Step steps[] = {
        { 0, 0 }, // 6
        { 0, 1 }, // 5
        { +3, 1 }, // 8: above five, no vibration
        { -4, 2 }, // 4
        { 0, 3 }, // 3
    };
    int base = harness->platform().vibrations();
    for (const auto& step : steps) {
        if (step.adjust == 0)
            harness->advance(1.0);
        else
            s.adjustTime(step.adjust);
        EXPECT_EQ(harness->platform().vibrations() - base, step.vibrations) << "at " << s.timeStart();
    }
    settings().setSoundOn(false);
    harness->advance(1.0);
    EXPECT_EQ(s.timeStart(), 2);
    EXPECT_EQ(harness->platform().vibrations() - base, 3);

    // At zero and below as well: each update vibrates, the one that ends
    // the round and those after it.
    settings().setSoundOn(true);
    const Step below[] = {
        { -2, 4 }, // 0
        { -1, 5 }, // -1
        { -4, 6 }, // -5
    };
    for (const auto& step : below) {
        s.adjustTime(step.adjust);
        EXPECT_EQ(harness->platform().vibrations() - base, step.vibrations) << "at " << s.timeStart();
    }
    EXPECT_TRUE(FlipsideTestApi(s).isRoundOver());
    settings().setSoundOn(false);
    s.adjustTime(-1);
    EXPECT_EQ(harness->platform().vibrations() - base, 6);
}

TEST_F(FlipsideClock, AdjustingShiftsLivePowerUpsSoOnlyTicksAgeThem)
{
    usePreset("hard");
    auto& s = start();
    // The centre power-up was registered with 15 s; a wrong pair (-1) shifts it.
    ASSERT_EQ(s.onScreenPowerUps().size(), 1u);
    s.setTimeStart(17);
    s.setOnScreenPowerUps({ { s.onScreenPowerUps()[0].button, 17 } });
    s.adjustTime(-1);
    EXPECT_EQ(s.timeStart(), 16);
    EXPECT_EQ(s.onScreenPowerUps()[0].time, 16);
    s.adjustTime(+2);
    EXPECT_EQ(s.onScreenPowerUps()[0].time, 18);
    s.adjustTime(-2);
    // Turned off at the fifth tick after it appeared, with 11 seconds left.
    kit::Random::script({ 0, 0, 0, 0, 0 }); // no spawn draws come out as due
    for (int tick = 1; tick <= 4; ++tick) {
        harness->advance(1.0);
        EXPECT_EQ(s.onScreenPowerUps().size(), 1u) << "tick " << tick;
    }
    harness->advance(1.0);
    EXPECT_EQ(s.timeStart(), 11);
    EXPECT_TRUE(s.onScreenPowerUps().empty());
    kit::Button* centre = cell(12);
    EXPECT_TRUE(shows(centre, CellLook::Matched));
    EXPECT_TRUE(showsHighlighted(centre, CellLook::Matched));
    EXPECT_EQ(centre->title(), "");
    EXPECT_FALSE(centre->hasAction("powerUpPressed"));
}

TEST_F(FlipsideClock, TheCentrePowerUpExpiresAtTheFifthTickOfTheRound)
{
    usePreset("hard");
    auto& s = start();
    // The spawn test draws at 14, 13 and 11 seconds (not at 12) and comes
    // out due at 10, the tick of the expiry. The spawn step runs first and
    // finds the centre still live, so nothing is placed; the three values
    // after it, which a placement would draw, stay unused.
    kit::Random::script({ 0, 0, 0, 5, 7, 7, 7 });
    harness->advance(4.5);
    EXPECT_EQ(s.onScreenPowerUps().size(), 1u);
    EXPECT_EQ(kit::Random::scriptedLeft(), 4u);
    harness->advance(0.6);
    EXPECT_EQ(s.timeStart(), 10);
    EXPECT_TRUE(s.onScreenPowerUps().empty());
    EXPECT_EQ(kit::Random::scriptedLeft(), 3u);
    kit::Button* centre = cell(12);
    EXPECT_TRUE(shows(centre, CellLook::Matched));
    EXPECT_EQ(centre->title(), "");
    EXPECT_FALSE(centre->hasAction("powerUpPressed"));
}

TEST_F(FlipsideClock, APowerUpSpawnsOnAMatchedCellWhenItsTestsPass)
{
    usePreset("hard");
    auto& s = start();
    s.turnOffPowerUp(cell(12)); // the centre is now an emptied cell, and nothing is live
    s.setTimeStart(11);

    // Seconds left a multiple of 3: nothing is drawn and nothing placed.
    kit::Random::script({ 5 });
    s.adjustTime(1); // 12
    EXPECT_EQ(kit::Random::scriptedLeft(), 1u);
    kit::Random::clearScript();

    // 13: the spawn test passes, the only emptied cell is chosen (index 0 of
    // one), the look draw shows the question mark, the kind is Hint.
    kit::Random::script({ 13, 0, 1, 2 });
    s.adjustTime(1);
    EXPECT_EQ(kit::Random::scriptedLeft(), 0u);
    kit::Button* centre = cell(12);
    EXPECT_TRUE(showsBadge(centre, questionMarkImage));
    EXPECT_TRUE(showsHighlighted(centre, CellLook::Matched));
    EXPECT_EQ(centre->title(), "H");
    EXPECT_TRUE(centre->titleColor().isClear());
    EXPECT_TRUE(centre->hasAction("powerUpPressed"));
    ASSERT_EQ(s.onScreenPowerUps().size(), 1u);
    EXPECT_EQ(s.onScreenPowerUps()[0].time, 13);

    // While it is live no other is placed, though the test still draws.
    kit::Random::script({ 5 });
    s.adjustTime(1); // 14
    EXPECT_EQ(kit::Random::scriptedLeft(), 0u);
    EXPECT_EQ(s.onScreenPowerUps().size(), 1u);
}

TEST_F(FlipsideClock, NoCellToSpawnOnStillDrawsForTheLook)
{
    usePreset("hard");
    auto& s = start();
    s.setOnScreenPowerUps({});
    s.setTimeStart(10);
    // 11: due, but no matched or emptied cell: one more draw, nothing placed.
    kit::Random::script({ 5, 9 });
    s.adjustTime(1);
    EXPECT_EQ(kit::Random::scriptedLeft(), 0u);
    EXPECT_TRUE(s.onScreenPowerUps().empty());
}

}
