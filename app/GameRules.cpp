#include "GameRules.h"

#include <cmath>
#include <limits>

namespace GameRules {

int32_t saturate(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t saturatingAdd(int32_t a, int32_t b) { return saturate(static_cast<int64_t>(a) + b); }

int32_t intValue(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1)
            break;
    }
    return saturate(negative ? -value : value);
}

int32_t drawTarget(int32_t steps)
{
    uint32_t r = kit::Random::next();
    // steps * 4 on unsigned values, as the modulus; a non-positive step
    // count (no preset written) would divide by zero, so it adds nothing.
    if (steps < 1)
        return steps;
    uint32_t modulus = static_cast<uint32_t>(steps) * 4u;
    if (modulus == 0)
        return steps;
    return saturate(static_cast<int64_t>(steps) + (r % modulus));
}

int32_t drawMathType(size_t count)
{
    uint32_t r = kit::Random::next();
    if (count == 0)
        return 0;
    return static_cast<int32_t>(r % static_cast<uint32_t>(count));
}

std::vector<int32_t> returnNumber(int32_t target, int32_t amount, int32_t mathType)
{
    std::vector<int32_t> numbers;
    if (amount > 0)
        numbers.reserve(static_cast<size_t>(amount));
    int32_t remainder = target;
    for (int32_t i = 0; i < amount - 1; ++i) {
        uint32_t r = kit::Random::next();
        // A remainder of 0 or less cannot be a modulus; it only arises for
        // groups larger than a pair, which the game never makes.
        int32_t x = remainder > 0 ? static_cast<int32_t>(r % static_cast<uint32_t>(remainder)) : 0;
        numbers.push_back(x);
        if (mathType == addition)
            remainder = saturate(static_cast<int64_t>(remainder) - x);
        else if (mathType == subtraction)
            remainder = saturate(static_cast<int64_t>(remainder) + x);
    }
    if (amount > 0)
        numbers.push_back(remainder);
    return numbers;
}

std::vector<int32_t> returnPairs(int32_t target, int32_t pairs, int32_t noNos, int32_t mathType)
{
    std::vector<int32_t> list;
    for (int32_t p = 0; p < pairs; ++p) {
        auto group = returnNumber(target, noNos, mathType);
        list.insert(list.end(), group.begin(), group.end());
    }
    return list;
}

int32_t pairResult(const std::vector<int32_t>& values, int32_t mathType)
{
    int32_t r = 0;
    for (int32_t v : values) {
        if (mathType == addition)
            r = saturate(static_cast<int64_t>(r) + v);
        else if (mathType == subtraction)
            r = r == 0 ? v : saturate(static_cast<int64_t>(r) - v);
    }
    return r;
}

int32_t scoreCalc(int32_t base, int32_t timeStart, int32_t difficultyExtra, int32_t multiplier)
{
    int64_t s = saturate(static_cast<int64_t>(base) + 2 * static_cast<int64_t>(timeStart) + difficultyExtra);
    s = saturate(s * multiplier);
    // Truncating division, as C++ does it.
    return static_cast<int32_t>(s / 8);
}

std::string correctPairText(int32_t points) { return "+" + std::to_string(points); }

std::string wrongPairText() { return "-" + std::to_string(wrongPairPoints); }

int32_t raisedMultiplier(int32_t multiplier, bool mathPower)
{
    if (multiplier >= multiplierLimit)
        return multiplier;
    return multiplier + 1 + (mathPower ? 1 : 0);
}

int32_t doubledMultiplier(int32_t multiplier)
{
    return multiplier <= multiplierLimit ? saturate(static_cast<int64_t>(multiplier) * 2) : multiplier;
}

int32_t halvedMultiplier(int32_t multiplier) { return multiplier > 1 ? multiplier / 2 : multiplier; }

int32_t decreasedScore(int32_t score, int32_t penalty)
{
    int32_t s = saturate(static_cast<int64_t>(score) - penalty);
    return s < 0 ? 0 : s;
}

int32_t sweep(int32_t timeStart, int32_t highestTime)
{
    float left = static_cast<float>(timeStart);
    float highest = static_cast<float>(highestTime);
    float q = left / highest;
    q = q * 100.0f;
    q = q / 100.0f;
    q = q * 360.0f;
    // A dial without a full scale (0 of 0) has nothing to show; and a float
    // outside the int range cannot be converted, so it is clamped first.
    if (std::isnan(q))
        return 0;
    if (q >= 2147483648.0f)
        return std::numeric_limits<int32_t>::max();
    if (q <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(q);
}

int32_t pairsPerRound(int32_t gridSize, int32_t noNos)
{
    if (noNos <= 0)
        return 0;
    return saturate(static_cast<int64_t>(gridSize) * gridSize / noNos);
}

std::string roundCountText(int32_t noRounds) { return noRounds > longestCountedGame ? "--" : std::to_string(noRounds); }

std::string roundLabelText(int32_t currentRound, int32_t noRounds)
{
    return "Round " + std::to_string(currentRound) + "/" + roundCountText(noRounds);
}

float stopwatchTick(float count) { return static_cast<float>(static_cast<double>(count) + stopwatchStep); }

float pairTime(const std::vector<float>& pressedTimes)
{
    float d = 0;
    for (float t : pressedTimes)
        d = t - d;
    return d;
}

bool spawnDue(int32_t timeStart, bool powerUpLive)
{
    // Tested in order, each failure ending the test: no random value is
    // drawn on a multiple of 3, and one is drawn even when a power-up is live.
    if (timeStart % 3 == 0)
        return false;
    if ((kit::Random::next() & 7u) != 5u)
        return false;
    return !powerUpLive;
}

bool showsQuestionMark(uint32_t random) { return (random & 3u) == 1u; }

bool powerUpExpired(int32_t recordedTime, int32_t timeStart)
{
    return static_cast<int64_t>(recordedTime) - timeStart > powerUpLifetime;
}

}
