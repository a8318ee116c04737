#include "GameOverStats.h"

#include "AchievementIds.h"
#include "GameRules.h"

#include <array>

namespace GameOverStats {

namespace {

struct DifficultyEntry {
    const char* key;
    float expectedPairTime;
    const char* achievementId;
};

constexpr std::array<DifficultyEntry, 4> difficultyTable { {
    { "easy", 0.4f, AchievementIds::easyMajority },
    { "intermediate", 0.3f, AchievementIds::intermediateMajority },
    { "hard", 0.2f, AchievementIds::hardMajority },
    { "expert", 0.15f, AchievementIds::expertMajority },
} };

float valueOf(const GameStatistics& record, const char* key)
{
    auto found = record.find(key);
    return found == record.end() ? 0.0f : found->second;
}

// A NaN is not greater than 100 and passes unchanged.
float capped(float percentage) { return percentage > 100.0f ? 100.0f : percentage; }

float meanOf(float speed, float attention, float reaction) { return ((speed + attention) + reaction) / 3.0f; }

}

DifficultyRow difficultyRow(const std::optional<std::string>& difficulty)
{
    if (difficulty) {
        for (const auto& entry : difficultyTable) {
            if (*difficulty == entry.key)
                return { entry.expectedPairTime, std::string(entry.achievementId) };
        }
    }
    return {};
}

int32_t pairsPerRound(int32_t gridSize) { return GameRules::saturate(static_cast<int64_t>(gridSize) * gridSize) / 2; }

bool earnsAchievement(int32_t gridSize, int32_t noRounds, int32_t correctPairs)
{
    int32_t half = GameRules::saturate(static_cast<int64_t>(pairsPerRound(gridSize)) * noRounds) / 2;
    return correctPairs > half;
}

Figures previousFigures(const std::optional<GameStatistics>& previousScore)
{
    Figures previous;
    if (previousScore) {
        previous.speed = valueOf(*previousScore, "speed");
        previous.attention = valueOf(*previousScore, "attention");
        previous.reaction = valueOf(*previousScore, "reaction");
    }
    previous.total = meanOf(previous.speed, previous.attention, previous.reaction);
    return previous;
}

Figures gameFigures(const GameInputs& game, float expectedPairTime)
{
    const float k = expectedPairTime;
    Figures now;
    // The game's whole allowance as a share of the stopwatch reading.
    float allowance = static_cast<float>(pairsPerRound(game.gridSize)) * k;
    allowance = allowance * static_cast<float>(game.noRounds);
    now.speed = allowance / game.constantCount * 100.0f;

    float correct = static_cast<float>(game.correctPairs);
    float judged = correct + static_cast<float>(game.incorrectPairs);
    now.attention = correct / judged * 100.0f;

    // A fastest pair of 0 divides to infinity, which the cap makes 100.
    now.reaction = k / game.fastestPair * 100.0f;

    now.speed = capped(now.speed);
    now.attention = capped(now.attention);
    now.reaction = capped(now.reaction);

    // Points come only from correct pairs: a pointless game has no speed or
    // reaction to speak of, whatever the division gave.
    if (game.totalScore == 0) {
        now.speed = 0;
        now.reaction = 0;
    }
    now.total = meanOf(now.speed, now.attention, now.reaction);
    return now;
}

Figures changes(const Figures& now, const Figures& previous)
{
    return {
        now.speed - previous.speed,
        now.attention - previous.attention,
        now.reaction - previous.reaction,
        now.total - previous.total,
    };
}

std::string joinNames(const std::vector<std::string>& names)
{
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i) {
        const char* separator = "";
        if (i > 0)
            separator = (names.size() == 3 && i == 1) ? ", " : " and ";
        joined = joined + separator + names[i];
    }
    return joined;
}

std::string summarySentence(const Figures& previous, const Figures& change)
{
    if (previous.speed == 0.0f)
        return "This is the first time you have played so we can't compare your score yet! Play again to see your "
               "improvements!";

    std::string leadIn = std::string(change.total > 0.0f ? "Congratulations! " : "Sorry! ") + "Sincle last time ";

    std::vector<std::string> improved;
    std::vector<std::string> worsened;
    const std::pair<const char*, float> measures[] = {
        { "speed", change.speed },
        { "attention", change.attention },
        { "reaction", change.reaction },
    };
    // A change of 0 or a NaN is in neither list.
    for (const auto& [name, delta] : measures) {
        if (delta > 0.0f)
            improved.emplace_back(name);
        else if (delta < 0.0f)
            worsened.emplace_back(name);
    }

    if (!improved.empty() && !worsened.empty())
        return leadIn + " your " + joinNames(improved) + " has improved, but you still need to work on your "
            + joinNames(worsened) + ".";
    if (!worsened.empty())
        return leadIn + " your " + joinNames(worsened) + " score has decreased, better luck next time!";
    if (!improved.empty())
        return leadIn + " your " + joinNames(improved) + " score has improved! Well done!";
    return leadIn + " your score has remained exactly the same!";
}

GameStatistics record(const Figures& now)
{
    return { { "speed", now.speed }, { "attention", now.attention }, { "reaction", now.reaction } };
}

Summary summarise(const GameInputs& game, const std::optional<std::string>& difficulty,
    const std::optional<GameStatistics>& previousScore)
{
    Summary summary;
    summary.previous = previousFigures(previousScore);
    DifficultyRow row = difficultyRow(difficulty);
    if (row.achievementId && earnsAchievement(game.gridSize, game.noRounds, game.correctPairs))
        summary.achievementId = row.achievementId;
    summary.now = gameFigures(game, row.expectedPairTime);
    summary.change = changes(summary.now, summary.previous);
    summary.sentence = summarySentence(summary.previous, summary.change);
    summary.record = record(summary.now);
    return summary;
}

}
