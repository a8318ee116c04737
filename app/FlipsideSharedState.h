#pragma once

#include <cstdint>
#include <memory>

namespace kit {
class Button;
}

// What every play screen of the process shares; only one is shown at a time.
// Only the play screen's sources (and its test API) include this header.
struct FlipsideSharedState {
    bool mathPower { false };
    int32_t correctPairs { 0 };
    int32_t incorrectPairs { 0 };
    int32_t mathType { 0 };
    float fastestPair { 0 };
    float constantCount { 0 };
    bool isNegative { false };
    int32_t highestTime { 0 };
    std::weak_ptr<kit::Button> lastClicked;
};
