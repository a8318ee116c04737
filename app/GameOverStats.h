#pragma once

#include "GameSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The end-of-game summary as plain functions: speed, attention and reaction
// of a finished game, their comparison with the previous game's record, the
// difficulty's achievement and the sentence that sums it up. Every figure is
// single precision, computed step by step in the order written here.
namespace GameOverStats {

// What a difficulty allows per pair (in stopwatch units) and the achievement
// it awards; keys are matched exactly, anything else gets 0.6 and none.
struct DifficultyRow {
    float expectedPairTime { 0.6f };
    std::optional<std::string> achievementId;
};
DifficultyRow difficultyRow(const std::optional<std::string>& difficulty);

// Speed, attention, reaction and their mean.
struct Figures {
    float speed { 0 };
    float attention { 0 };
    float reaction { 0 };
    float total { 0 };
};

// The game as it stood when its last round ended.
struct GameInputs {
    int32_t gridSize { 0 };
    int32_t noRounds { 0 };
    int32_t totalScore { 0 };
    int32_t correctPairs { 0 };
    int32_t incorrectPairs { 0 };
    float fastestPair { 0 };
    float constantCount { 0 };
};

// Pairs in a round counted as n * n / 2, truncating (saturating for a huge n).
int32_t pairsPerRound(int32_t gridSize);

// The achievement needs more than half of the game's pairs: exactly half is
// not enough.
bool earnsAchievement(int32_t gridSize, int32_t noRounds, int32_t correctPairs);

// The previous record's values, a missing record or key reading 0, and their mean.
Figures previousFigures(const std::optional<GameStatistics>& previousScore);

// This game's figures: raw percentages, each capped at 100, then speed and
// reaction 0 for a game without points; then the mean.
Figures gameFigures(const GameInputs& game, float expectedPairTime);

// Each new value less the previous one.
Figures changes(const Figures& now, const Figures& previous);

// "speed", "attention and reaction", "speed, attention and reaction".
std::string joinNames(const std::vector<std::string>& names);

// The sentence under the total. A previous speed of 0 counts as no previous game.
std::string summarySentence(const Figures& previous, const Figures& change);

// The record kept for the next game: the three percentages, not the total.
GameStatistics record(const Figures& now);

// Everything the game-over panel shows and stores, from one finished game.
struct Summary {
    Figures previous;
    Figures now;
    Figures change;
    std::optional<std::string> achievementId;
    std::string sentence;
    GameStatistics record;
};
Summary summarise(const GameInputs& game, const std::optional<std::string>& difficulty,
    const std::optional<GameStatistics>& previousScore);

}
