#pragma once

#include "kit/Color.h"
#include "kit/View.h"

#include <cstdint>
#include <optional>

// Degrees (double) to radians (float): degrees * pi / 180 in double, then
// rounded to single precision.
float radians(double degrees);

// The round clock's wedge: a pie slice from 12 o'clock clockwise over
// `finish` degrees, filled in `colour`.
class GraphView : public kit::View {
public:
    using kit::View::View;

    static constexpr kit::Color defaultColour()
    {
        return kit::Color::rgba(65.0f / 255.0f, 138.0f / 255.0f, 39.0f / 255.0f, 1);
    }
    static constexpr kit::Color mathPowerColour()
    {
        return kit::Color::rgba(0.0f / 255.0f, 76.0f / 255.0f, 194.0f / 255.0f, 1);
    }

    int32_t finish() const { return m_finish; }
    void setFinish(int32_t finish);
    // Absent until set; drawing without one takes the default green.
    const std::optional<kit::Color>& colour() const { return m_colour; }
    void setColour(std::optional<kit::Color> colour);

    void drawRect(kit::GraphicsContext& context, const kit::Rect& rect) override;

private:
    int32_t m_finish { 0 };
    std::optional<kit::Color> m_colour;
};
