#include "DifficultyPresets.h"

#include "GameSettings.h"

#include <string>
#include <vector>

const DifficultyPreset* findDifficultyPreset(std::string_view key)
{
    for (const auto& preset : difficultyPresets) {
        if (preset.selectedDifficulty == key)
            return &preset;
    }
    return nullptr;
}

void applyDifficultyPreset(const DifficultyPreset& preset, GameSettings& settings)
{
    settings.setGridSize(preset.gridSize);
    settings.setSteps(preset.steps);
    settings.setTotalTime(preset.totalTime);
    settings.setPerIncrement(preset.perIncrement);
    // An engaged empty text, never an absent one: "" is "no leaderboard".
    settings.setHighscoreCode(std::string(preset.highscoreCode));
    settings.setDifficultyExtra(preset.difficultyExtra);
    settings.setNoRounds(preset.noRounds);
    settings.setSelectedDifficulty(std::string(preset.selectedDifficulty));
    settings.setAvailableFunctions(
        std::vector<std::string>(preset.availableFunctions.begin(), preset.availableFunctions.end()));
}
