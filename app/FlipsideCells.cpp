#include "FlipsideCells.h"

#include "GameRules.h"
#include "PowerUpKind.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/View.h"

#include <array>
#include <vector>

namespace FlipsideCells {

namespace {

struct LookImage {
    CellLook look;
    const char* image;
};

// The looks read first, in this order; a power-up's badge is looked for last.
constexpr std::array<LookImage, 6> lookImages { {
    { CellLook::InPlay, "button.png" },
    { CellLook::MathPower, "buttonMathPower.png" },
    { CellLook::Picked, "buttonPressed.png" },
    { CellLook::Hinted, "hint.png" },
    { CellLook::Matched, "buttonDeactivated.png" },
    { CellLook::LeftOver, "dead.png" },
} };

const std::vector<std::string>& badgeImages()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list;
        for (const auto& kind : powerUpKinds())
            list.push_back(kind.image + ".png");
        list.push_back(std::string(questionMarkImage) + ".png");
        return list;
    }();
    return names;
}

}

int32_t countFor(int32_t gridSize) { return GameRules::saturate(static_cast<int64_t>(gridSize) * gridSize); }

kit::Button* cellWithTag(kit::View* root, int32_t tag)
{
    if (!root)
        return nullptr;
    return dynamic_cast<kit::Button*>(root->viewWithTag(tag));
}

kit::Button* cellAt(kit::View* root, int32_t k) { return cellWithTag(root, tagOf(k)); }

const char* imageName(CellLook look)
{
    for (const auto& entry : lookImages) {
        if (entry.look == look)
            return entry.image;
    }
    return "";
}

std::optional<CellLook> lookOf(const kit::Button& cell)
{
    const auto& shown = cell.backgroundImage(kit::Button::State::Normal);
    for (const auto& entry : lookImages) {
        if (shown == kit::Image::named(entry.image))
            return entry.look;
    }
    for (const auto& badge : badgeImages()) {
        if (shown == kit::Image::named(badge))
            return CellLook::PowerUp;
    }
    return std::nullopt;
}

namespace {

void setPressed(kit::Button& cell, std::optional<CellLook> pressed)
{
    if (pressed)
        cell.setBackgroundImage(kit::Image::named(imageName(*pressed)), kit::Button::State::Highlighted);
}

}

void setLook(kit::Button& cell, CellLook look, std::optional<CellLook> pressed)
{
    cell.setBackgroundImage(kit::Image::named(imageName(look)));
    setPressed(cell, pressed);
}

void setPowerUpLook(kit::Button& cell, const std::string& image, std::optional<CellLook> pressed)
{
    cell.setBackgroundImage(kit::Image::named(image + ".png"));
    setPressed(cell, pressed);
}

}
