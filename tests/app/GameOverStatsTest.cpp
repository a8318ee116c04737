#include "app/GameOverStats.h"

#include "app/AchievementIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using GameOverStats::Figures;
using GameOverStats::GameInputs;

const std::string firstGame
    = "This is the first time you have played so we can't compare your score yet! Play again to see your "
      "improvements!";

// The reference game: easy, 4 x 4, 12 rounds, 80 right and 20 wrong, a
// fastest pair of 0.25 and a stopwatch at 64.
GameInputs referenceGame()
{
    GameInputs game;
    game.gridSize = 4;
    game.noRounds = 12;
    game.totalScore = 5000;
    game.correctPairs = 80;
    game.incorrectPairs = 20;
    game.fastestPair = 0.25f;
    game.constantCount = 64.0f;
    return game;
}

TEST(GameOverStats, TheReferenceGameComparedWithAPreviousOne)
{
    GameStatistics previous { { "speed", 50.0f }, { "attention", 85.0f }, { "reaction", 100.0f } };
    auto s = GameOverStats::summarise(referenceGame(), std::string("easy"), previous);

    EXPECT_EQ(s.achievementId, std::optional<std::string>(AchievementIds::easyMajority));
    EXPECT_EQ(s.now.speed, 60.000004f);
    EXPECT_EQ(s.now.attention, 80.0f);
    EXPECT_EQ(s.now.reaction, 100.0f);
    EXPECT_EQ(s.now.total, 80.0f);
    EXPECT_EQ(s.previous.total, 78.333336f);
    EXPECT_EQ(s.change.speed, 10.000004f);
    EXPECT_EQ(s.change.attention, -5.0f);
    EXPECT_EQ(s.change.reaction, 0.0f);
    EXPECT_EQ(s.change.total, 1.6666641f);
    // Unchanged reaction is in neither list; the doubled blank is the game's own.
    EXPECT_EQ(s.sentence,
        "Congratulations! Sincle last time  your speed has improved, but you still need to work on your attention.");
    EXPECT_EQ(s.record, (GameStatistics { { "speed", 60.000004f }, { "attention", 80.0f }, { "reaction", 100.0f } }));
}

TEST(GameOverStats, NoPreviousGameGivesTheFirstGameSentenceAndTheSameRecord)
{
    const std::optional<GameStatistics> previousRecords[] = {
        std::nullopt,
        GameStatistics {},
        // Speed is the only value looked at: a missing one counts as no game.
        GameStatistics { { "attention", 90.0f }, { "reaction", 40.0f } },
        // A previous game without points had speed 0.
        GameStatistics { { "speed", 0.0f }, { "attention", 85.0f }, { "reaction", 0.0f } },
    };
    for (const auto& previous : previousRecords) {
        auto s = GameOverStats::summarise(referenceGame(), std::string("easy"), previous);
        EXPECT_EQ(s.sentence, firstGame);
        EXPECT_EQ(s.previous.speed, 0.0f);
        EXPECT_EQ(s.change.speed, s.now.speed);
        EXPECT_EQ(
            s.record, (GameStatistics { { "speed", 60.000004f }, { "attention", 80.0f }, { "reaction", 100.0f } }));
    }
    // The other changes are still worked out against what was there.
    auto s = GameOverStats::summarise(
        referenceGame(), std::string("easy"), GameStatistics { { "speed", 0.0f }, { "attention", 85.0f } });
    EXPECT_EQ(s.previous.attention, 85.0f);
    EXPECT_EQ(s.change.attention, -5.0f);
    EXPECT_EQ(s.change.reaction, 100.0f);
}

TEST(GameOverStats, EachDifficultyHasItsAllowanceAndAchievement)
{
    struct Case {
        std::optional<std::string> key;
        float expectedPairTime;
        std::optional<std::string> achievementId;
    };
    const Case cases[] = {
        { "easy", 0.4f, AchievementIds::easyMajority },
        { "intermediate", 0.3f, AchievementIds::intermediateMajority },
        { "hard", 0.2f, AchievementIds::hardMajority },
        { "expert", 0.15f, AchievementIds::expertMajority },
        { "unending", 0.6f, std::nullopt },
        // Keys match exactly, case included.
        { "Easy", 0.6f, std::nullopt },
        { "hard ", 0.6f, std::nullopt },
        { "", 0.6f, std::nullopt },
        { std::nullopt, 0.6f, std::nullopt },
    };
    for (const auto& c : cases) {
        auto row = GameOverStats::difficultyRow(c.key);
        EXPECT_EQ(row.expectedPairTime, c.expectedPairTime) << c.key.value_or("(none)");
        EXPECT_EQ(row.achievementId, c.achievementId) << c.key.value_or("(none)");
    }

    // Unending: no achievement however many pairs, and 0.6 per pair.
    GameInputs game = referenceGame();
    game.noRounds = 3;
    game.constantCount = 28.8f;
    game.fastestPair = 1.2f;
    auto s = GameOverStats::summarise(game, std::string("unending"), std::nullopt);
    EXPECT_FALSE(s.achievementId);
    EXPECT_EQ(s.now.speed, 8.0f * 0.6f * 3.0f / 28.8f * 100.0f);
    EXPECT_EQ(s.now.reaction, 0.6f / 1.2f * 100.0f);
}

TEST(GameOverStats, TheAchievementNeedsMoreThanHalfThePairs)
{
    struct Case {
        int32_t gridSize;
        int32_t noRounds;
        int32_t correctPairs;
        bool earned;
    };
    const Case cases[] = {
        { 4, 12, 48, false },
        { 4, 12, 49, true },
        { 5, 12, 72, false },
        { 5, 12, 73, true },
        // 5 * 5 / 2 truncates to 12 pairs a round; 3 rounds make 36, half 18.
        { 5, 3, 18, false },
        { 5, 3, 19, true },
        { 4, 0, 0, false },
        { 4, 0, 1, true },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GameOverStats::earnsAchievement(c.gridSize, c.noRounds, c.correctPairs), c.earned)
            << c.gridSize << "x" << c.gridSize << ", " << c.noRounds << " rounds, " << c.correctPairs;
        GameInputs game = referenceGame();
        game.gridSize = c.gridSize;
        game.noRounds = c.noRounds;
        game.correctPairs = c.correctPairs;
        auto s = GameOverStats::summarise(game, std::string("hard"), std::nullopt);
        EXPECT_EQ(s.achievementId.has_value(), c.earned);
    }
    // A huge game neither overflows nor wraps to a small half.
    EXPECT_FALSE(GameOverStats::earnsAchievement(4, std::numeric_limits<int32_t>::max(), 1000000));
    EXPECT_FALSE(GameOverStats::earnsAchievement(100000, 12, 1000000));
}

TEST(GameOverStats, CapsAndTheGameWithoutPoints)
{
    struct Case {
        const char* what;
        int32_t totalScore;
        int32_t correctPairs;
        int32_t incorrectPairs;
        float fastestPair;
        float constantCount;
        float speed;
        float attention;
        float reaction;
    };
    const Case cases[] = {
        { "no fastest pair: reaction capped from infinity", 100, 80, 20, 0.0f, 64.0f, 60.000004f, 80.0f, 100.0f },
        { "fastest pair equal to the allowance", 100, 80, 20, 0.4f, 64.0f, 60.000004f, 80.0f, 100.0f },
        { "fastest pair below the allowance", 100, 80, 20, 0.1f, 64.0f, 60.000004f, 80.0f, 100.0f },
        { "slow pair", 100, 80, 20, 0.8f, 64.0f, 60.000004f, 80.0f, 50.0f },
        { "a stopwatch faster than the allowance", 100, 96, 0, 0.5f, 12.8f, 100.0f, 100.0f, 80.0f },
        { "no stopwatch at all", 100, 96, 0, 0.5f, 0.0f, 100.0f, 100.0f, 80.0f },
        { "pairs found but no points", 0, 80, 20, 0.25f, 64.0f, 0.0f, 80.0f, 0.0f },
        { "nothing found", 0, 0, 216, 0.0f, 300.0f, 0.0f, 0.0f, 0.0f },
    };
    for (const auto& c : cases) {
        GameInputs game = referenceGame();
        game.totalScore = c.totalScore;
        game.correctPairs = c.correctPairs;
        game.incorrectPairs = c.incorrectPairs;
        game.fastestPair = c.fastestPair;
        game.constantCount = c.constantCount;
        Figures f = GameOverStats::gameFigures(game, 0.4f);
        EXPECT_EQ(f.speed, c.speed) << c.what;
        EXPECT_EQ(f.attention, c.attention) << c.what;
        EXPECT_EQ(f.reaction, c.reaction) << c.what;
        EXPECT_EQ(f.total, ((c.speed + c.attention) + c.reaction) / 3.0f) << c.what;
    }
}

TEST(GameOverStats, ZeroOverZeroStaysANumberThatIsNot)
{
    GameInputs game = referenceGame();
    game.correctPairs = 0;
    game.incorrectPairs = 0;
    game.totalScore = 0;
    auto s = GameOverStats::summarise(game, std::string("easy"),
        GameStatistics { { "speed", 50.0f }, { "attention", 85.0f }, { "reaction", 100.0f } });
    EXPECT_TRUE(std::isnan(s.now.attention));
    EXPECT_TRUE(std::isnan(s.now.total));
    // A NaN change is no gain: "Sorry!", and attention is in neither list.
    EXPECT_EQ(
        s.sentence, "Sorry! Sincle last time  your speed and reaction score has decreased, better luck next time!");
}

TEST(GameOverStats, NamesJoinAsASentenceWould)
{
    EXPECT_EQ(GameOverStats::joinNames({}), "");
    EXPECT_EQ(GameOverStats::joinNames({ "speed" }), "speed");
    EXPECT_EQ(GameOverStats::joinNames({ "attention", "reaction" }), "attention and reaction");
    EXPECT_EQ(GameOverStats::joinNames({ "speed", "attention", "reaction" }), "speed, attention and reaction");
}

TEST(GameOverStats, EveryKindOfComparisonHasItsSentence)
{
    const Figures previous { 50, 50, 50, 50 };
    struct Case {
        Figures change;
        std::string sentence;
    };
    const float q = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { { 1, 2, 3, 2 },
            "Congratulations! Sincle last time  your speed, attention and reaction score has improved! Well done!" },
        { { 0, 2, 3, 1.6f },
            "Congratulations! Sincle last time  your attention and reaction score has improved! Well done!" },
        { { 0, 0, 3, 1 }, "Congratulations! Sincle last time  your reaction score has improved! Well done!" },
        { { -1, -2, -3, -2 },
            "Sorry! Sincle last time  your speed, attention and reaction score has decreased, better luck next time!" },
        { { -1, 0, 0, -0.3f }, "Sorry! Sincle last time  your speed score has decreased, better luck next time!" },
        { { 0, -1, -1, -0.6f },
            "Sorry! Sincle last time  your attention and reaction score has decreased, better luck next time!" },
        { { 9, -1, -1, 2.3f },
            "Congratulations! Sincle last time  your speed has improved, but you still need to work on your attention "
            "and reaction." },
        // Mixed, but no better on the whole: the opening is "Sorry!".
        { { 1, -1, 0, 0 },
            "Sorry! Sincle last time  your speed has improved, but you still need to work on your attention." },
        { { -9, 1, 1, -2.3f },
            "Sorry! Sincle last time  your attention and reaction has improved, but you still need to work on your "
            "speed." },
        { { 1, 1, -1, 0.3f },
            "Congratulations! Sincle last time  your speed and attention has improved, but you still need to work on "
            "your reaction." },
        { { 0, 0, 0, 0 }, "Sorry! Sincle last time  your score has remained exactly the same!" },
        { { q, q, q, q }, "Sorry! Sincle last time  your score has remained exactly the same!" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameOverStats::summarySentence(previous, c.change), c.sentence);
}

}
