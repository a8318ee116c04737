#include "FlipsideFixture.h"

// Pictures of the play screen at 2x, for a person to look at
// (build/snapshots/flipside_*.png).

namespace {

class FlipsideSnapshots : public FlipsideFixture {
protected:
    void expectWritten(const std::string& name) { EXPECT_FALSE(harness->snapshot(name).empty()) << name; }
};

TEST_F(FlipsideSnapshots, RoundOneOnBothGrids)
{
    kit::Random::seed(4);
    usePreset("easy");
    start();
    harness->advance(0.1);
    expectWritten("flipside_easy_round1");
    dismiss();

    usePreset("hard");
    start();
    harness->advance(0.1);
    expectWritten("flipside_hard_round1");
}

TEST_F(FlipsideSnapshots, APickedCellAndAMatchedPair)
{
    kit::Random::seed(9);
    usePreset("intermediate");
    start();
    auto pair = findPair();
    ASSERT_TRUE(pair);
    tap(pair->first);
    harness->advance(0.05);
    expectWritten("flipside_picked");
    tap(pair->second);
    harness->advance(0.2);
    expectWritten("flipside_matched");
    // A wrong pair's penalty sinking from its cell.
    auto wrong = findWrongPair();
    ASSERT_TRUE(wrong);
    tap(wrong->first);
    tap(wrong->second);
    harness->advance(0.15);
    expectWritten("flipside_wrong");
}

TEST_F(FlipsideSnapshots, TheDialAtSeveralSweeps)
{
    usePreset("intermediate");
    auto& s = start();
    struct Case {
        int left;
        bool mathPower;
        const char* name;
    };
    const Case cases[] = {
        { 19, false, "flipside_dial_342" },
        { 13, false, "flipside_dial_233" },
        { 5, false, "flipside_dial_90" },
        { 1, false, "flipside_dial_18" },
        { 13, true, "flipside_dial_mathpower_233" },
        { 7, true, "flipside_dial_mathpower_126" },
    };
    for (const auto& c : cases) {
        FlipsideViewController::setMathPower(c.mathPower);
        FlipsideViewController::setHighestTime(20);
        s.setTimeStart(c.left);
        s.parseTime();
        harness->advance(0.01);
        expectWritten(c.name);
    }
}

TEST_F(FlipsideSnapshots, TheMiddleOfASlideOut)
{
    kit::Random::seed(5);
    usePreset("hard");
    auto& s = start();
    for (int i = 0; i < 4; ++i) {
        auto pair = findPair();
        ASSERT_TRUE(pair);
        tap(pair->first);
        tap(pair->second);
    }
    s.setTimeStart(1);
    harness->advance(1.0);
    harness->advance(0.45);
    expectWritten("flipside_slide_out");
    harness->advance(0.3);
    expectWritten("flipside_slide_in");
}

}
