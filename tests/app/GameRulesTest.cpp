#include "app/GameRules.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

class GameRulesTest : public ::testing::Test {
protected:
    void SetUp() override { kit::Random::clearScript(); }
    void TearDown() override { kit::Random::clearScript(); }
};

TEST_F(GameRulesTest, TargetIsStepsPlusTheUnsignedRemainder)
{
    struct Case {
        int32_t steps;
        uint32_t random;
        int32_t target;
    };
    const Case cases[] = {
        { 3, 0, 3 },
        { 3, 11, 14 },
        { 3, 12, 3 },
        // Read as signed this would be -1 % 12 = -1, a target of 2.
        { 3, 0xFFFFFFFFu, 6 },
        { 3, 0x80000005u, 4 },
        { 9, 35, 44 },
        { 9, 36, 9 },
        { 9, 0x80000005u, 9 + 25 },
    };
    for (const auto& c : cases) {
        kit::Random::script({ c.random });
        EXPECT_EQ(GameRules::drawTarget(c.steps), c.target) << "steps " << c.steps << " random " << c.random;
    }
}

TEST_F(GameRulesTest, TargetsStayWithinStepsAndFiveStepsLessOne)
{
    kit::Random::seed(7);
    for (int32_t steps : { 3, 4, 6, 9 }) {
        int32_t lowest = INT_MAX, highest = INT_MIN;
        for (int i = 0; i < 4000; ++i) {
            int32_t t = GameRules::drawTarget(steps);
            lowest = std::min(lowest, t);
            highest = std::max(highest, t);
        }
        EXPECT_EQ(lowest, steps);
        EXPECT_EQ(highest, 5 * steps - 1);
    }
}

TEST_F(GameRulesTest, OneGroupFromScriptedDraws)
{
    struct Case {
        int32_t target, amount, mathType;
        std::vector<uint32_t> random;
        std::vector<int32_t> group;
    };
    const Case cases[] = {
        { 17, 2, GameRules::addition, { 5 }, { 5, 12 } },
        { 17, 2, GameRules::subtraction, { 5 }, { 5, 22 } },
        { 17, 2, GameRules::addition, { 17 }, { 0, 17 } },
        { 17, 2, GameRules::subtraction, { 16 }, { 16, 33 } },
        { 17, 2, GameRules::addition, { 0x80000005u }, { 14, 3 } },
        // Larger groups: the remainder shrinks or grows after every draw.
        { 10, 3, GameRules::addition, { 4, 3 }, { 4, 3, 3 } },
        { 10, 3, GameRules::subtraction, { 4, 3 }, { 4, 3, 17 } },
        { 10, 1, GameRules::addition, {}, { 10 } },
    };
    for (const auto& c : cases) {
        kit::Random::script(c.random);
        EXPECT_EQ(GameRules::returnNumber(c.target, c.amount, c.mathType), c.group) << "target " << c.target;
        EXPECT_EQ(kit::Random::scriptedLeft(), 0u);
    }
}

TEST_F(GameRulesTest, EveryGeneratedPairIsValidForItsOperator)
{
    kit::Random::seed(11);
    for (int32_t mathType : { GameRules::addition, GameRules::subtraction }) {
        for (int32_t target = 1; target <= 44; ++target) {
            auto list = GameRules::returnPairs(target, 12, 2, mathType);
            ASSERT_EQ(list.size(), 24u);
            for (size_t i = 0; i < list.size(); i += 2) {
                int32_t first = list[i], second = list[i + 1];
                EXPECT_GE(first, 0);
                EXPECT_LT(first, target);
                if (mathType == GameRules::addition) {
                    EXPECT_EQ(first + second, target);
                    EXPECT_GE(second, 1);
                } else {
                    // The second is the larger, and the player taps it first.
                    EXPECT_EQ(second - first, target);
                    EXPECT_EQ(GameRules::pairResult({ second, first }, mathType), target);
                    // The smaller first is wrong, unless it is the 0 that is passed over.
                    EXPECT_EQ(GameRules::pairResult({ first, second }, mathType) == target, first == 0);
                }
            }
        }
    }
}

TEST_F(GameRulesTest, SmallTargetsGiveOnlyTheirPairs)
{
    kit::Random::seed(3);
    auto sums = GameRules::returnPairs(3, 8, 2, GameRules::addition);
    for (size_t i = 0; i < sums.size(); i += 2)
        EXPECT_TRUE(sums[i] >= 0 && sums[i] <= 2 && sums[i] + sums[i + 1] == 3);
    auto differences = GameRules::returnPairs(4, 8, 2, GameRules::subtraction);
    for (size_t i = 0; i < differences.size(); i += 2)
        EXPECT_TRUE(differences[i] <= 3 && differences[i + 1] >= 4 && differences[i + 1] - differences[i] == 4);
}

TEST_F(GameRulesTest, ShuffleDrawsFromTheWholeList)
{
    std::vector<std::string> list { "a", "b", "c", "d" };
    // j = 0 at i = 1 reaches back before i, which a draw from i onward never does.
    kit::Random::script({ 3, 0, 3, 1 });
    auto& same = GameRules::shuffle(list);
    EXPECT_EQ(&same, &list);
    EXPECT_EQ(list, (std::vector<std::string> { "b", "c", "a", "d" }));
    EXPECT_EQ(kit::Random::scriptedLeft(), 0u);

    // Large values are reduced modulo the count, unsigned.
    std::vector<int> numbers { 1, 2, 3 };
    kit::Random::script({ 0xFFFFFFFFu, 1, 2 });
    GameRules::shuffle(numbers);
    EXPECT_EQ(numbers, (std::vector<int> { 1, 2, 3 }));

    std::vector<int> one { 9 };
    kit::Random::script({ 5 });
    GameRules::shuffle(one);
    EXPECT_EQ(one, std::vector<int> { 9 });
    EXPECT_EQ(kit::Random::scriptedLeft(), 0u);

    std::vector<int> none;
    kit::Random::script({ 5 });
    GameRules::shuffle(none);
    EXPECT_EQ(kit::Random::scriptedLeft(), 1u);
}

TEST_F(GameRulesTest, PairResultFollowsTheOperatorAndTapOrder)
{
    struct Case {
        std::vector<int32_t> picks;
        int32_t mathType;
        int32_t result;
    };
    const Case cases[] = {
        { { 4, 6 }, GameRules::addition, 10 },
        { { 6, 4 }, GameRules::addition, 10 },
        { { 0, 10 }, GameRules::addition, 10 },
        { { 13, 3 }, GameRules::subtraction, 10 },
        { { 3, 13 }, GameRules::subtraction, -10 },
        // A first 0 is passed over: 0 then the target counts too.
        { { 0, 10 }, GameRules::subtraction, 10 },
        { { 10, 0 }, GameRules::subtraction, 10 },
        { { 22, 5 }, GameRules::subtraction, 17 },
        { { 9, 30 }, GameRules::subtraction, -21 },
        { { 5, 5 }, GameRules::subtraction, 0 },
        { { INT_MAX, 1 }, GameRules::addition, INT_MAX },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameRules::pairResult(c.picks, c.mathType), c.result) << c.picks[0] << " " << c.picks[1];
}

TEST_F(GameRulesTest, PointsMultiplyBeforeTheTruncatingDivision)
{
    struct Case {
        int32_t base, timeStart, extra, multiplier, points;
    };
    const Case cases[] = {
        { 100, 9, 120, 4, 119 }, // 238 * 4 / 8
        { 100, 12, 50, 3, 65 }, // 522 / 8 = 65.25
        { 100, 0, 50, 1, 18 }, // 150 / 8 = 18.75, never rounded up
        { 100, -5, 0, 1, 11 }, // 90 / 8
        { 100, INT_MAX, 170, 50, INT_MAX / 8 }, // saturates instead of wrapping
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameRules::scoreCalc(c.base, c.timeStart, c.extra, c.multiplier), c.points)
            << c.timeStart << " s, x" << c.multiplier;
}

TEST_F(GameRulesTest, MultiplierBounds)
{
    struct Case {
        int32_t before;
        bool mathPower;
        int32_t after;
    };
    const int32_t limit = GameRules::multiplierLimit;
    const Case raised[] = {
        { 1, false, 2 },
        { 1, true, 3 },
        { 3, false, 4 },
        { limit - 1, false, limit },
        { limit - 1, true, limit + 1 },
        { limit, false, limit },
        { limit, true, limit },
        { limit + 1, true, limit + 1 },
    };
    for (const auto& c : raised)
        EXPECT_EQ(GameRules::raisedMultiplier(c.before, c.mathPower), c.after) << c.before << " " << c.mathPower;

    EXPECT_EQ(GameRules::doubledMultiplier(limit), 2 * limit);
    EXPECT_EQ(GameRules::doubledMultiplier(limit + 1), limit + 1);
    EXPECT_EQ(GameRules::doubledMultiplier(1), 2);
    EXPECT_EQ(GameRules::halvedMultiplier(50), 25);
    EXPECT_EQ(GameRules::halvedMultiplier(25), 12);
    EXPECT_EQ(GameRules::halvedMultiplier(3), 1);
    EXPECT_EQ(GameRules::halvedMultiplier(2), 1);
    EXPECT_EQ(GameRules::halvedMultiplier(1), 1);
}

TEST_F(GameRulesTest, ScoreNeverFallsBelowZero)
{
    const int32_t cost = GameRules::wrongPairPoints;
    EXPECT_EQ(GameRules::decreasedScore(519, cost), 519 - cost);
    EXPECT_EQ(GameRules::decreasedScore(cost, cost), 0);
    EXPECT_EQ(GameRules::decreasedScore(cost - 10, cost), 0);
    EXPECT_EQ(GameRules::decreasedScore(0, cost), 0);
    EXPECT_EQ(GameRules::saturatingAdd(INT_MAX - 5, 119), INT_MAX);
}

TEST_F(GameRulesTest, SweepInSinglePrecisionSteps)
{
    struct Case {
        int32_t left, highest, degrees;
    };
    const Case cases[] = {
        { 20, 20, 360 }, { 19, 20, 342 }, { 1, 20, 18 }, { 13, 20, 233 }, // not 234
        { 13, 15, 311 }, // not 312
        { 0, 20, 0 }, { -1, 20, -18 }, { 0, 0, 0 }, // no full scale: nothing to show
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameRules::sweep(c.left, c.highest), c.degrees) << c.left << " of " << c.highest;
}

TEST_F(GameRulesTest, FeedbackTexts)
{
    EXPECT_EQ(GameRules::correctPairText(119), "+119");
    EXPECT_EQ(GameRules::correctPairText(0), "+0");
    EXPECT_EQ(GameRules::wrongPairText(), "-" + std::to_string(GameRules::wrongPairPoints));
    // The touch circle reads the texts back as the points won or lost.
    EXPECT_EQ(GameRules::intValue(GameRules::wrongPairText()), -GameRules::wrongPairPoints);
}

TEST_F(GameRulesTest, RoundTexts)
{
    EXPECT_EQ(GameRules::roundLabelText(3, 12), "Round 3/12");
    EXPECT_EQ(GameRules::roundLabelText(3, 100000), "Round 3/--");
    const int32_t longest = GameRules::longestCountedGame;
    EXPECT_EQ(GameRules::roundLabelText(7, longest), "Round 7/" + std::to_string(longest));
    EXPECT_EQ(GameRules::roundLabelText(7, longest + 1), "Round 7/--");
    EXPECT_EQ(GameRules::pairsPerRound(4, 2), 8);
    EXPECT_EQ(GameRules::pairsPerRound(5, 2), 12);
    EXPECT_EQ(GameRules::pairsPerRound(3, 2), 4);
    EXPECT_EQ(GameRules::pairsPerRound(2, 2), 2);
    EXPECT_EQ(GameRules::pairsPerRound(5, 0), 0);
}

TEST_F(GameRulesTest, StopwatchAddsInDoubleAndStoresFloat)
{
    float count = 0;
    count = GameRules::stopwatchTick(count);
    EXPECT_EQ(count, 0x1.47ae14p-7f);
    for (int i = 1; i < 100; ++i)
        count = GameRules::stopwatchTick(count);
    // 100 ticks read a little under one unit.
    EXPECT_EQ(count, 0x1.ffffeap-1f);
    for (int i = 100; i < 600; ++i)
        count = GameRules::stopwatchTick(count);
    // A 10 s pause (600 ticks) adds about 6 units.
    EXPECT_EQ(count, 0x1.8000b2p+2f);

    EXPECT_EQ(GameRules::pairTime({ 2.5f, 3.25f }), 0.75f);
    EXPECT_EQ(GameRules::pairTime({ 1.0f, 1.0f }), 0.0f);
}

TEST_F(GameRulesTest, TextsReadAsIntegers)
{
    struct Case {
        const char* text;
        int32_t value;
    };
    const Case cases[] = {
        { "22", 22 },
        { "0", 0 },
        { "+119", 119 },
        { "-30", -30 },
        { "  7x", 7 },
        { "", 0 },
        { "MP", 0 },
        { "99999999999", INT_MAX },
        { "-99999999999", INT_MIN },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameRules::intValue(c.text), c.value) << '"' << c.text << '"';
}

TEST_F(GameRulesTest, SpawnTestsDrawOnlyWhenTheFirstPasses)
{
    struct Case {
        int32_t timeStart;
        std::vector<uint32_t> random;
        bool live;
        bool due;
        size_t drawsUsed;
    };
    const Case cases[] = {
        { 9, { 5 }, false, false, 0 }, { 0, { 5 }, false, false, 0 }, { -3, { 5 }, false, false, 0 },
        { 10, { 5 }, false, true, 1 }, { 10, { 13 }, false, true, 1 }, // only the low three bits count
        { 10, { 6 }, false, false, 1 }, { 10, { 5 }, true, false, 1 }, // drawn even when one is live
        { -1, { 5 }, false, true, 1 }, // -1 % 3 is -1, not 0
    };
    for (const auto& c : cases) {
        kit::Random::clearScript();
        kit::Random::script(c.random);
        EXPECT_EQ(GameRules::spawnDue(c.timeStart, c.live), c.due) << c.timeStart;
        EXPECT_EQ(c.random.size() - kit::Random::scriptedLeft(), c.drawsUsed) << c.timeStart;
    }
    EXPECT_TRUE(GameRules::showsQuestionMark(1));
    EXPECT_TRUE(GameRules::showsQuestionMark(5));
    EXPECT_FALSE(GameRules::showsQuestionMark(3));
    EXPECT_FALSE(GameRules::showsQuestionMark(0));
    EXPECT_FALSE(GameRules::powerUpExpired(17, 17 - GameRules::powerUpLifetime));
    EXPECT_TRUE(GameRules::powerUpExpired(17, 17 - GameRules::powerUpLifetime - 1));
}

}
