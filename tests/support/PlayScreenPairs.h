#pragma once

// Finding pairs on a play screen as a player would, for the tests and the
// benchmarks that play rounds.

#include "app/FlipsideCells.h"
#include "app/FlipsideViewController.h"
#include "app/GameRules.h"
#include "kit/Button.h"
#include "kit/Label.h"

#include <optional>
#include <utility>
#include <vector>

namespace playscreenpairs {

// A number the player can still tap: shown in play (plain, Math Power or
// hinted) and not yet emptied.
inline bool isNumberInPlay(const kit::Button* b)
{
    using FlipsideCells::CellLook;
    auto look = FlipsideCells::lookOf(*b);
    return (look == CellLook::InPlay || look == CellLook::MathPower || look == CellLook::Hinted) && !b->title().empty();
}

// The first two numbers in play, in tap order, whose result is (or is not)
// the target; a first 0 in a "-" round passes the second number through.
inline std::optional<std::pair<kit::Button*, kit::Button*>> firstPair(FlipsideViewController& screen, bool correct)
{
    bool minus = screen.mathTypeLbl()->text() == "-";
    int target = GameRules::intValue(screen.equalsLbl()->text());
    std::vector<kit::Button*> inPlay;
    for (int k = 0; k < FlipsideCells::countFor(screen.gridSize()); ++k) {
        kit::Button* b = FlipsideCells::cellAt(screen.interfaceView().get(), k);
        if (b && isNumberInPlay(b))
            inPlay.push_back(b);
    }
    for (auto* a : inPlay) {
        for (auto* b : inPlay) {
            if (a == b)
                continue;
            int x = GameRules::intValue(a->title()), y = GameRules::intValue(b->title());
            int r = minus ? (x == 0 ? y : x - y) : x + y;
            if ((r == target) == correct)
                return std::make_pair(a, b);
        }
    }
    return std::nullopt;
}

}
