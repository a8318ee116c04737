#include "FlipsideFixture.h"

#include "tests/support/FlipsideTestApi.h"
#include "tests/support/ReferencePicture.h"

// The play screen at 2x compared with its committed pictures
// (tests/reference; what was drawn goes to build/snapshots/flipside_*.png).

namespace {

using FlipsideSnapshots = FlipsideFixture;

TEST_F(FlipsideSnapshots, RoundOneOnBothGrids)
{
    kit::Random::seed(4);
    usePreset("easy");
    start();
    harness->advance(0.1);
    EXPECT_TRUE(looksAsDrawn(*harness, "flipside_easy_round1"));
    dismiss();

    usePreset("hard");
    start();
    harness->advance(0.1);
    EXPECT_TRUE(looksAsDrawn(*harness, "flipside_hard_round1"));
}

TEST_F(FlipsideSnapshots, APickedCellAndAMatchedPair)
{
    kit::Random::seed(9);
    usePreset("intermediate");
    start();
    auto pair = findPair();
    ASSERT_TRUE(pair);
    tap(pair->first);
    // The touch circle's ring three steps into its growth.
    harness->advance(0.05);
    EXPECT_TRUE(looksAsDrawn(*harness, "flipside_picked"));
    tap(pair->second);
    // The points rising from the matched pair, the ring gone.
    harness->advance(0.2);
    EXPECT_TRUE(looksAsDrawn(*harness, "flipside_matched"));
    // A wrong pair's penalty sinking from its cell.
    auto wrong = findWrongPair();
    ASSERT_TRUE(wrong);
    tap(wrong->first);
    tap(wrong->second);
    harness->advance(0.15);
    EXPECT_TRUE(looksAsDrawn(*harness, "flipside_wrong"));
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
        { 19, false, "dial_342" },
        { 13, false, "dial_233" },
        { 5, false, "dial_90" },
        { 1, false, "dial_18" },
        { 13, true, "dial_mathpower_233" },
        { 7, true, "dial_mathpower_126" },
    };
    for (const auto& c : cases) {
        FlipsideTestApi::setMathPower(c.mathPower);
        FlipsideTestApi::setHighestTime(20);
        s.setTimeStart(c.left);
        s.parseTime();
        harness->advance(0.01);
        EXPECT_TRUE(looksAsDrawn(*harness, c.name, s.circleHolder()->frameInWindow()));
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
    EXPECT_TRUE(looksAsDrawn(*harness, "flipside_slide_out"));
    harness->advance(0.3);
    EXPECT_TRUE(looksAsDrawn(*harness, "flipside_slide_in"));
}

// Each kind spawned on a matched cell during the round shows its own
// picture, and one time in four the question mark.
TEST_F(FlipsideSnapshots, ASpawnedPowerUpShowsItsKindsPicture)
{
    usePreset("hard");
    auto& s = start();
    kit::Button* centre = cell(12);
    struct Case {
        uint32_t kind;
        uint32_t look; // 1: the question mark
    };
    const Case cases[] = { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 3, 0 }, { 4, 0 }, { 1, 1 } };
    for (const auto& c : cases) {
        const PowerUpKind kind = powerUpKinds()[c.kind];
        SCOPED_TRACE(kind.name);
        s.turnOffPowerUp(centre);
        s.setTimeStart(12);
        // 13 s: due (13 & 7 is 5); the one emptied cell; the look; the kind.
        kit::Random::script({ 13, 0, c.look, c.kind });
        s.adjustTime(1);
        ASSERT_EQ(kit::Random::scriptedLeft(), 0u);
        ASSERT_EQ(s.onScreenPowerUps().size(), 1u);
        EXPECT_EQ(centre->title(), kind.identifier);
        // Named by the kind's code, not its image, so that the pictures of
        // two kinds swapped in the table show.
        std::string picture = c.look == 1 ? "questionMark" : kind.identifier;
        EXPECT_TRUE(looksAsDrawn(*harness, "powerup_" + picture, centre->frameInWindow()));
    }
}

TEST_F(FlipsideSnapshots, TheHint)
{
    kit::Random::seed(12);
    usePreset("hard");
    start();
    harness->advance(0.1);
    cell(12)->setTitle("H");
    tap(cell(12));
    EXPECT_TRUE(looksAsDrawn(*harness, "flipside_hint"));
}

}
