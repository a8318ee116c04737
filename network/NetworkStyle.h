#pragma once

#include "kit/Color.h"
#include "kit/Font.h"

// The service's palette, matched to the game's look: deep slate, white and
// grey text, amber for what has been won, teal-blue buttons.
namespace network::NetworkStyle {

constexpr kit::Color background = kit::Color::hex(0x1D2733);
constexpr kit::Color gridLine = kit::Color::rgba(1, 1, 1, 0.035f);
constexpr kit::Color card = kit::Color::hex(0x263445);
constexpr kit::Color cardEdge = kit::Color::hex(0x33465C);
constexpr kit::Color separator = kit::Color::hex(0x2C3A4A);
constexpr kit::Color text = kit::Color::white();
constexpr kit::Color secondaryText = kit::Color::hex(0xB8C4D0);
constexpr kit::Color dimText = kit::Color::hex(0x7D8B99);
constexpr kit::Color accent = kit::Color::hex(0xF2A93B);
constexpr kit::Color accentInk = kit::Color::hex(0x3A2606);
constexpr kit::Color button = kit::Color::hex(0x2A7FA8);
constexpr kit::Color buttonTop = kit::Color::hex(0x3A98C4);
constexpr kit::Color buttonPressed = kit::Color::hex(0x1F6384);
constexpr kit::Color noticeCard = kit::Color::hex(0x243244, 0.97f);
// Notices about saving: muted red while scores are not saved, the game's
// green once they are.
constexpr kit::Color problem = kit::Color::hex(0xC25B4E);
constexpr kit::Color problemInk = kit::Color::white();
constexpr kit::Color saved = kit::Color::hex(0x5FB85A);
constexpr kit::Color savedInk = kit::Color::hex(0x123312);

// Rows whose achievement is not completed yet are drawn at this opacity.
constexpr float dimmedAlpha = 0.42f;

}
