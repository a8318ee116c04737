#include "Letterbox.h"

#include <algorithm>
#include <cmath>

namespace backend {

Letterbox::Letterbox(kit::Size screen, float backingScale, int windowWidth, int windowHeight)
    : m_screen(screen)
    , m_backingScale(backingScale)
{
    float storeWidth = screen.width * backingScale;
    float storeHeight = screen.height * backingScale;
    if (windowWidth <= 0 || windowHeight <= 0 || storeWidth <= 0 || storeHeight <= 0) {
        m_scale = 1;
        m_destination = kit::Rect(0, 0, storeWidth, storeHeight);
        return;
    }
    m_scale = std::min(windowWidth / storeWidth, windowHeight / storeHeight);
    // Whole pixels, so that the picture's edges are sharp and the bars even.
    float width = std::round(storeWidth * m_scale);
    float height = std::round(storeHeight * m_scale);
    float x = std::floor((windowWidth - width) / 2);
    float y = std::floor((windowHeight - height) / 2);
    m_destination = kit::Rect(x, y, width, height);
}

bool Letterbox::isIdentity() const
{
    return m_destination == kit::Rect(0, 0, m_screen.width * m_backingScale, m_screen.height * m_backingScale);
}

kit::Point Letterbox::pointFromWindow(float x, float y) const
{
    if (m_destination.isEmpty())
        return {};
    return { (x - m_destination.x()) * m_screen.width / m_destination.width(),
        (y - m_destination.y()) * m_screen.height / m_destination.height() };
}

void Letterbox::fittingWindowSize(
    kit::Size screen, float backingScale, int areaWidth, int areaHeight, int& width, int& height)
{
    float storeWidth = screen.width * backingScale;
    float storeHeight = screen.height * backingScale;
    float scale = 1;
    if (areaWidth > 0 && areaHeight > 0)
        scale = std::min({ 1.0f, areaWidth / storeWidth, areaHeight / storeHeight });
    width = std::max(1, static_cast<int>(std::floor(storeWidth * scale)));
    height = std::max(1, static_cast<int>(std::floor(storeHeight * scale)));
}

}
