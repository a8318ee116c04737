#pragma once

#include "kit/Button.h"

namespace network {

// The service's own text button: a teal-blue pill with a soft gradient,
// drawn in code so the service needs no picture of the game's.
class PillButton : public kit::Button {
public:
    static constexpr float width = 187;
    static constexpr float height = 40;

    PillButton();
    explicit PillButton(const kit::Rect& frame);

    void drawRect(kit::GraphicsContext& context, const kit::Rect& rect) override;
};

}
