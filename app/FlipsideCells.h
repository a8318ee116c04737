#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kit {
class Button;
class View;
}

// The play screen's grid cells: how they are found and what they show. A
// cell's state is its look, which is the shared image its normal state shows:
// one image object per name makes reading it an identity test.
namespace FlipsideCells {

// Cell k, counted row by row from 0, carries the tag firstTag + k.
constexpr int32_t firstTag = 100;
constexpr int32_t tagOf(int32_t k) { return firstTag + k; }

// Cells in a grid of this side, saturating.
int32_t countFor(int32_t gridSize);

// The cell with this tag in `root` or beneath it, or nullptr.
kit::Button* cellWithTag(kit::View* root, int32_t tag);
kit::Button* cellAt(kit::View* root, int32_t k);

enum class CellLook {
    // A number that can be picked.
    InPlay,
    // A number that can be picked while Math Power is on.
    MathPower,
    Picked,
    Hinted,
    // Matched, emptied, or never given an entry: it takes no more taps.
    Matched,
    // A number still in play when its round ended.
    LeftOver,
    // A power-up's badge, any kind or the question mark.
    PowerUp,
};

// The image of every look but PowerUp, whose badge is its kind's.
const char* imageName(CellLook look);

// What the cell shows; nothing for an image that is no look of the grid.
std::optional<CellLook> lookOf(const kit::Button& cell);

// Shows the look (not PowerUp) in the normal state and, when given, the
// pressed look in the highlighted state; the title and its colour stay.
void setLook(kit::Button& cell, CellLook look, std::optional<CellLook> pressed = std::nullopt);
// Shows a power-up's badge, the base name of its picture, in the normal state.
void setPowerUpLook(kit::Button& cell, const std::string& image, std::optional<CellLook> pressed = std::nullopt);

}
