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

// A correct pair scores scoreCalc of this base and gives back the
// difficulty's seconds (GameSettings::perIncrement).
constexpr int32_t correctPairBase = 100;
// A wrong pair costs these points, the multiplier and these seconds.
constexpr int32_t wrongPairPoints = 30;
constexpr int32_t wrongPairSeconds = 1;
// Each number still in play when a round ends costs these points (and the
// multiplier) and counts as one wrong pair.
constexpr int32_t leftOverPoints = 30;

// The multiplier of a new game, and what a wrong pair, a number left over or
// a Multiplier reset brings it back to.
constexpr int32_t startingMultiplier = 1;
// A correct pair raises the multiplier while it is below this; Math Power
// doubles it while it is this or less.
constexpr int32_t multiplierLimit = 25;

// What the power-ups do: seconds added or taken, and how long Math Power
// lasts (a second one adds as much again).
constexpr int32_t timeIncreaseSeconds = 5;
constexpr int32_t timeDecreaseSeconds = 3;
constexpr int32_t mathPowerSeconds = 10;
// A live power-up goes once more than this many ticks of the round clock
// have passed since it appeared.
constexpr int32_t powerUpLifetime = 4;

// The round clock and the Math Power countdown tick once a second; the
// stopwatch ticks about 60 times a second, adding a hundredth of a unit.
constexpr double clockInterval = 1.0;
constexpr double stopwatchInterval = 0.0166;
constexpr double stopwatchStep = 0.01;
// With this many seconds left or fewer every tick vibrates (when sound is on).
constexpr int32_t vibrationSeconds = 5;
// A game of more rounds than this shows "--" for its count.
constexpr int32_t longestCountedGame = 1000;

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

// The touch feedback of a judged pair: "+" and its points, or the cost of a
// wrong one, "-30".
std::string correctPairText(int32_t points);
std::string wrongPairText();

// The result of the picks in tap order: their sum for addition; for
// subtraction the first value, less each later one. A first 0 in a
// subtraction round is passed over, so 0 and the target count either way.
int32_t pairResult(const std::vector<int32_t>& values, int32_t mathType);

// Points of a correct pair: (base + 2 * seconds left + bonus) * multiplier / 8,
// the division truncating.
int32_t scoreCalc(int32_t base, int32_t timeStart, int32_t difficultyExtra, int32_t multiplier);

// The multiplier after a correct pair: one more (two under Math Power) while
// it is below multiplierLimit; from there on it stays.
int32_t raisedMultiplier(int32_t multiplier, bool mathPower);

// Math Power doubles a multiplier of multiplierLimit or less; its end halves
// one above 1.
int32_t doubledMultiplier(int32_t multiplier);
int32_t halvedMultiplier(int32_t multiplier);

// The score after a penalty, never below 0.
int32_t decreasedScore(int32_t score, int32_t penalty);

// The dial's sweep in degrees, each step in single precision:
// left / highest, * 100, / 100, * 360, truncated. Not clamped at 0.
int32_t sweep(int32_t timeStart, int32_t highestTime);

// Pairs in a full round: n * n / noNos, truncating (0 when noNos is not positive).
int32_t pairsPerRound(int32_t gridSize, int32_t noNos);

// The round counter's second half: the count itself up to
// longestCountedGame, "--" beyond.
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

// Whether a power-up that appeared with `recordedTime` seconds left has
// outlived powerUpLifetime with `timeStart` left.
bool powerUpExpired(int32_t recordedTime, int32_t timeStart);

}
