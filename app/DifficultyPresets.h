#pragma once

#include <cstdint>
#include <span>
#include <string_view>

class GameSettings;

// The nine GameSettings values that one difficulty sets. The fields carry the
// names of the settings they are written to.
struct DifficultyPreset {
    std::string_view selectedDifficulty;
    int32_t gridSize { 0 };
    int32_t steps { 0 };
    int32_t totalTime { 0 };
    int32_t perIncrement { 0 };
    std::string_view highscoreCode;
    int32_t difficultyExtra { 0 };
    int32_t noRounds { 0 };
    std::span<const std::string_view> availableFunctions;
};

namespace detail {
inline constexpr std::string_view additionOnly[] = { "+" };
inline constexpr std::string_view additionAndSubtraction[] = { "+", "-" };
}

// The five difficulties, keyed by the lower-cased title of their button and
// looked up in this order. "unending" has no leaderboard (the empty id) and so
// submits no score.
inline constexpr DifficultyPreset difficultyPresets[] = {
    { "easy", 4, 3, 25, 4, "471354", 50, 12, detail::additionOnly },
    { "intermediate", 5, 4, 20, 3, "471364", 50, 12, detail::additionAndSubtraction },
    { "hard", 5, 6, 15, 2, "471374", 120, 12, detail::additionAndSubtraction },
    { "expert", 5, 9, 10, 1, "471384", 170, 12, detail::additionAndSubtraction },
    { "unending", 5, 4, 20, 2, "", 50, 100000, detail::additionAndSubtraction },
};

// The first row whose key equals `key` exactly, or nullptr.
const DifficultyPreset* findDifficultyPreset(std::string_view key);

// Writes the row into the settings: gridSize, steps, totalTime, perIncrement,
// highscoreCode, difficultyExtra, noRounds, selectedDifficulty, and last a new
// operator list. Nothing else of the settings is touched.
void applyDifficultyPreset(const DifficultyPreset& preset, GameSettings& settings);
