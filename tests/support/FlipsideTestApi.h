#pragma once

// What only tests reach of the play screen: the state every play screen
// shares, and the flags one screen keeps for itself.

#include "app/FlipsideSharedState.h"
#include "app/FlipsideViewController.h"
#include "kit/Button.h"

#include <cstdint>

class FlipsideTestApi {
public:
    explicit FlipsideTestApi(const FlipsideViewController& screen)
        : m_screen(screen)
    {
    }

    bool isLightboxHidden() const { return m_screen.m_lightboxHidden; }
    // True from a round's first end request until the next round starts.
    bool isRoundOver() const { return m_screen.m_roundOver; }

    static bool mathPower() { return state().mathPower; }
    static void setMathPower(bool on) { state().mathPower = on; }
    static int32_t correctPairs() { return state().correctPairs; }
    static void setCorrectPairs(int32_t pairs) { state().correctPairs = pairs; }
    static int32_t incorrectPairs() { return state().incorrectPairs; }
    static void setIncorrectPairs(int32_t pairs) { state().incorrectPairs = pairs; }
    static int32_t mathType() { return state().mathType; }
    static void setMathType(int32_t type) { state().mathType = type; }
    static float fastestPair() { return state().fastestPair; }
    static void setFastestPair(float time) { state().fastestPair = time; }
    static float constantCount() { return state().constantCount; }
    static void setConstantCount(float count) { state().constantCount = count; }
    static bool isNegative() { return state().isNegative; }
    static void setIsNegative(bool negative) { state().isNegative = negative; }
    static int32_t highestTime() { return state().highestTime; }
    static void setHighestTime(int32_t seconds) { state().highestTime = seconds; }
    static kit::Button* lastClicked() { return FlipsideViewController::lastClicked(); }
    static void setLastClicked(kit::Button* button) { FlipsideViewController::setLastClicked(button); }

private:
    static FlipsideSharedState& state() { return FlipsideViewController::sharedState(); }

    const FlipsideViewController& m_screen;
};
