#pragma once

#include "kit/Geometry.h"

// The pill buttons of the menu, the pause overlay and the game-over panel.
namespace MenuButton {

// The size their art is drawn at; a button keeps it when the picture is
// missing, so that it can still be pressed.
constexpr kit::Size designedSize { 187, 40 };

}
