#pragma once

#include "kit/Random.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The play screen's rules as plain functions: what a round holds, how a pair
// is judged and scored, and how the clock reads on the dial. The screen calls
// these; they touch nothing but their arguments and the random source.
namespace GameRules {

// The round operators, as positions in the settings' operator list.
constexpr int32_t addition = 0;
constexpr int32_t subtraction = 1;

// Adds, subtracts and multiplies in 64 bits and clamps to the 32-bit range,
// so a very long game's numbers stop at the largest value instead of wrapping.
int32_t saturate(int64_t value);
int32_t saturatingAdd(int32_t a, int32_t b);

// A text read as an integer the way the game reads titles and feedback texts:
// leading blanks, an optional sign, then decimal digits; anything else gives
// 0, and a value beyond the 32-bit range stops at its limit.
int32_t intValue(const std::string& text);

// A round's target: steps + (random mod steps * 4) on unsigned values, so it
// lies from steps to 5 * steps - 1. Steps below 1 give steps itself.
int32_t drawTarget(int32_t steps);

// The round's operator: a random position among `count` operators.
int32_t drawMathType(size_t count);

// One group of `amount` numbers valid for `target` under `mathType`: each of
// the first amount - 1 numbers is drawn below the remainder, which shrinks
// (addition) or grows (subtraction); the remainder itself comes last.
std::vector<int32_t> returnNumber(int32_t target, int32_t amount, int32_t mathType);

// `pairs` groups of `noNos` numbers each, one group after the other.
std::vector<int32_t> returnPairs(int32_t target, int32_t pairs, int32_t noNos, int32_t mathType);

// Exchanges every position i with a position j drawn from the whole list
// (not only from i on), reading the count again at every step.
template<typename T> std::vector<T>& shuffle(std::vector<T>& list)
{
    for (size_t i = 0; i < list.size(); ++i) {
        size_t j = kit::Random::next() % static_cast<uint32_t>(list.size());
        std::swap(list[i], list[j]);
    }
    return list;
}

// The result of the picks in tap order: their sum for addition; for
// subtraction the first value, less each later one. A first 0 in a
// subtraction round is passed over, so 0 and the target count either way.
int32_t pairResult(const std::vector<int32_t>& values, int32_t mathType);

// Points of a correct pair: (base + 2 * seconds left + bonus) * multiplier / 8,
// the division truncating.
int32_t scoreCalc(int32_t base, int32_t timeStart, int32_t difficultyExtra, int32_t multiplier);

// The multiplier after a correct pair: one more (two under Math Power) while
// it is 24 or less; from 25 on it stays.
int32_t raisedMultiplier(int32_t multiplier, bool mathPower);

// Math Power doubles a multiplier of 25 or less; its end halves one above 1.
int32_t doubledMultiplier(int32_t multiplier);
int32_t halvedMultiplier(int32_t multiplier);

// The score after a penalty, never below 0.
int32_t decreasedScore(int32_t score, int32_t penalty);

// The dial's sweep in degrees, each step in single precision:
// left / highest, * 100, / 100, * 360, truncated. Not clamped at 0.
int32_t sweep(int32_t timeStart, int32_t highestTime);

// Pairs in a full round: n * n / noNos, truncating (0 when noNos is not positive).
int32_t pairsPerRound(int32_t gridSize, int32_t noNos);

// The round counter's second half: the count itself up to 1000, "--" beyond.
std::string roundCountText(int32_t noRounds);
std::string roundLabelText(int32_t currentRound, int32_t noRounds);

// One stopwatch tick: 0.01 added in double precision, stored back as float.
float stopwatchTick(float count);

// The pair time: each pick's time less the result so far, in tap order.
float pairTime(const std::vector<float>& pressedTimes);

// A power-up may be placed when the seconds left are not a multiple of 3,
// a fresh random value's low three bits read 5 (drawn only after the first
// test passed) and no power-up is live.
bool spawnDue(int32_t timeStart, bool powerUpLive);

// One spawned power-up in four shows the question mark.
bool showsQuestionMark(uint32_t random);

// A live power-up expires once more than four ticks have passed since it appeared.
bool powerUpExpired(int32_t recordedTime, int32_t timeStart);

}
