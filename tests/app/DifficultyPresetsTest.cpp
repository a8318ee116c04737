#include "app/DifficultyPresets.h"
#include "app/GameSettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct Expected {
    const char* key;
    int32_t gridSize, steps, totalTime, perIncrement;
    const char* highscoreCode;
    int32_t difficultyExtra, noRounds;
    std::vector<std::string> availableFunctions;
};

// Written out here rather than read from the table, so a slip in the table shows.
const std::vector<Expected> expectedRows = {
    { "easy", 4, 3, 25, 4, "471354", 50, 12, { "+" } },
    { "intermediate", 5, 4, 20, 3, "471364", 50, 12, { "+", "-" } },
    { "hard", 5, 6, 15, 2, "471374", 120, 12, { "+", "-" } },
    { "expert", 5, 9, 10, 1, "471384", 170, 12, { "+", "-" } },
    { "unending", 5, 4, 20, 2, "", 50, 100000, { "+", "-" } },
};

void expectRow(const GameSettings& settings, const Expected& row)
{
    SCOPED_TRACE(row.key);
    EXPECT_EQ(settings.gridSize(), row.gridSize);
    EXPECT_EQ(settings.steps(), row.steps);
    EXPECT_EQ(settings.totalTime(), row.totalTime);
    EXPECT_EQ(settings.perIncrement(), row.perIncrement);
    ASSERT_TRUE(settings.highscoreCode().has_value());
    EXPECT_EQ(*settings.highscoreCode(), row.highscoreCode);
    EXPECT_EQ(settings.difficultyExtra(), row.difficultyExtra);
    EXPECT_EQ(settings.noRounds(), row.noRounds);
    EXPECT_EQ(settings.selectedDifficulty(), std::optional<std::string>(row.key));
    EXPECT_EQ(settings.availableFunctions(), row.availableFunctions);
}

}

TEST(DifficultyPresets, EachKeyWritesItsRowIntoFreshSettings)
{
    for (const auto& row : expectedRows) {
        GameSettings settings;
        const DifficultyPreset* preset = findDifficultyPreset(row.key);
        ASSERT_NE(preset, nullptr) << row.key;
        applyDifficultyPreset(*preset, settings);
        expectRow(settings, row);
    }
}

TEST(DifficultyPresets, TableOrderIsTheMenuOrder)
{
    std::vector<std::string> keys;
    for (const auto& preset : difficultyPresets)
        keys.emplace_back(preset.selectedDifficulty);
    EXPECT_EQ(keys, (std::vector<std::string> { "easy", "intermediate", "hard", "expert", "unending" }));
}

TEST(DifficultyPresets, LookupIsExactAndCaseSensitive)
{
    for (const char* key : { "Easy", "EASY", "easy ", "", "normal", "unending\n" })
        EXPECT_EQ(findDifficultyPreset(key), nullptr) << '"' << key << '"';
}

TEST(DifficultyPresets, LaterChoiceReplacesEveryPresetFieldAndNothingElse)
{
    GameSettings settings;
    settings.setNoNos(7);
    settings.setSoundOn(false);
    settings.setPreviousScore(GameStatistics { { "speed", 40.5f }, { "attention", 60 }, { "reaction", 12.25f } });

    applyDifficultyPreset(*findDifficultyPreset("expert"), settings);
    applyDifficultyPreset(*findDifficultyPreset("easy"), settings);

    expectRow(settings, expectedRows[0]);
    EXPECT_EQ(settings.noNos(), 7);
    EXPECT_FALSE(settings.soundOn());
    EXPECT_EQ(settings.previousScore(),
        (std::optional<GameStatistics>(
            GameStatistics { { "speed", 40.5f }, { "attention", 60 }, { "reaction", 12.25f } })));
}

TEST(DifficultyPresets, OperatorListIsReplacedNotAppended)
{
    GameSettings settings;
    settings.setAvailableFunctions({ "x", "y", "z" });
    applyDifficultyPreset(*findDifficultyPreset("easy"), settings);
    EXPECT_EQ(settings.availableFunctions(), std::vector<std::string> { "+" });
    applyDifficultyPreset(*findDifficultyPreset("hard"), settings);
    applyDifficultyPreset(*findDifficultyPreset("hard"), settings);
    EXPECT_EQ(settings.availableFunctions(), (std::vector<std::string> { "+", "-" }));
}
