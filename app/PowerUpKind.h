#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
}

// One row of the power-up kinds table. A cell showing the power-up carries
// the identifier as its (invisible) title; the name is kept but never shown;
// the image is the base name of the kind's picture.
struct PowerUpKind {
    std::string identifier;
    std::string name;
    std::string image;
    bool operator==(const PowerUpKind&) const = default;
};

// The kinds, in the order that choosing by index relies on.
inline std::vector<PowerUpKind> powerUpKinds()
{
    return {
        { "MP", "Math Power", "mathPowerButton" },
        { "TI", "Time increase", "timeIncreaseButton" },
        { "H", "Hint", "hintButton" },
        { "MR", "Multiplier reset", "multiplierResetButton" },
        { "TD", "Time decrease", "timeDecreaseButton" },
    };
}

// One spawned power-up in four hides its kind behind this picture; the cell
// still carries the kind's identifier.
inline constexpr const char* questionMarkImage = "powerUpQuestionMark";

// A power-up on the grid: its cell, and the seconds left when it appeared,
// shifted with every later adjustment of the clock so only ticks age it.
struct OnScreenPowerUp {
    std::shared_ptr<kit::Button> button;
    int32_t time { 0 };
};
