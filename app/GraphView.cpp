#include "GraphView.h"

#include "kit/GraphicsContext.h"

#include <numbers>

float radians(double degrees) { return static_cast<float>(degrees * std::numbers::pi / 180.0); }

void GraphView::setFinish(int32_t finish)
{
    if (m_finish == finish)
        return;
    m_finish = finish;
    setNeedsDisplay();
}

void GraphView::setColour(std::optional<kit::Color> colour)
{
    if (m_colour == colour)
        return;
    m_colour = colour;
    setNeedsDisplay();
}

void GraphView::drawRect(kit::GraphicsContext& context, const kit::Rect& rect)
{
    if (!m_colour)
        m_colour = defaultColour();
    context.clearRect(rect);

    // A sweep below zero (the clock pushed past 0 by a penalty) would put the
    // end angle before the start, and an arc then runs the long way round,
    // showing a nearly full dial while the label reads 0. The clock has run
    // out, so the dial is drawn empty instead.
    if (m_finish <= 0)
        return;

    kit::Rect b = bounds();
    float cx = b.width() * 0.5f;
    float cy = b.height() * 0.5f;
    float radius = b.width() * 0.5f;
    context.setFillColor(m_colour->r, m_colour->g, m_colour->b, m_colour->a);
    context.moveTo(cx, cy);
    context.addArc(cx, cy, radius, radians(-90), radians(static_cast<double>(m_finish) - 90.0), 0);
    context.closePath();
    context.fillPath();
}
