#include "FlipsideViewController.h"

#include "FlipsideSharedState.h"
#include "GameRules.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Timer.h"

namespace {

// The circle moves about 60 times a second.
constexpr double frameInterval = 0.0166;

}

void FlipsideViewController::drawTouchCircle()
{
    m_touchCircle = kit::View::make<kit::View>(kit::Rect(0, 0, 40, 40));
    m_touchCircleImage = kit::View::make<kit::ImageView>(kit::Rect(5, 5, 30, 30));
    m_touchCircleLabel = kit::View::make<kit::Label>(kit::Rect(0, -20, 40, 40));
    m_touchCircleLabel->setTextAlignment(kit::TextAlignment::Center);
    // Touches go through to the cell beneath.
    m_touchCircle->setUserInteractionEnabled(false);
    m_touchCircle->setBackgroundColor(kit::Color::clear());
    m_touchCircleLabel->setBackgroundColor(kit::Color::clear());
    m_touchCircleLabel->setTextColor(kit::Color::white());
    m_touchCircleLabel->setAdjustsFontSizeToFitWidth(true);
    if (m_interfaceView)
        m_interfaceView->addSubview(m_touchCircle);
    m_touchCircle->addSubview(m_touchCircleImage);
    m_touchCircle->addSubview(m_touchCircleLabel);
    m_touchCircleImage->setImage(kit::Image::named("circle.png"));
    m_touchCircleImage->setAlpha(0);
    m_touchCircleLabel->setAlpha(0);
    m_touchCircle->setHidden(true);
}

void FlipsideViewController::touchCircleAnimateWithX(float x, float y, std::optional<std::string> text)
{
    if (!m_touchCircle)
        return;
    // Points won rise; a penalty, an empty text and no text sink.
    sharedState().isNegative = GameRules::intValue(text.value_or("")) <= 0;
    m_touchCircle->setHidden(true);
    stopTimer(m_touchCircleTimer);
    m_touchCircle->setFrame(kit::Rect(x, y, 40, 40));
    m_touchCircleImage->setFrame(kit::Rect(5, 5, 30, 30));
    m_touchCircleLabel->setFrame(kit::Rect(0, -20, 40, 40));
    m_touchCircleLabel->setText(text.value_or(""));
    m_touchCircle->setAlpha(1.0f);
    m_touchCircleImage->setAlpha(0.8f);
    m_touchCircleLabel->setAlpha(0.8f);
    m_touchCircleTimer = scheduleTimer(frameInterval, true, &FlipsideViewController::moveTouchCircle);
}

// Sixty times a second while it runs: two frames and two alphas, nothing allocated.
void FlipsideViewController::moveTouchCircle()
{
    if (m_interfaceView)
        m_interfaceView->bringSubviewToFront(m_touchCircle.get());
    m_touchCircle->setHidden(false);

    kit::Rect ring = m_touchCircleImage->frame();
    m_touchCircleImage->setFrame(
        kit::Rect(ring.x() - 1.5f, ring.y() - 1.5f, ring.width() + 3.0f, ring.height() + 3.0f));
    kit::Rect text = m_touchCircleLabel->frame();
    float dy = sharedState().isNegative ? 2.0f : -2.0f;
    m_touchCircleLabel->setFrame(kit::Rect(text.x(), text.y() + dy, text.width(), text.height()));

    m_touchCircleImage->setAlpha(static_cast<float>(static_cast<double>(m_touchCircleImage->alpha()) - 0.1));
    m_touchCircleLabel->setAlpha(static_cast<float>(static_cast<double>(m_touchCircleLabel->alpha()) - 0.02));
    if (m_touchCircleLabel->alpha() <= 0) {
        m_touchCircle->setHidden(true);
        m_touchCircleImage->setAlpha(0);
        m_touchCircleLabel->setAlpha(0);
        stopTimer(m_touchCircleTimer);
    }
}

void FlipsideViewController::touchFeedbackOn(kit::Button* cell, std::optional<std::string> text)
{
    if (!cell || !m_gridView)
        return;
    // Where the grid is drawn: the last pair of a round has just started the
    // slide-out, whose end position the grid's frame already holds.
    kit::Rect grid = m_gridView->presentationFrame();
    kit::Rect b = cell->frame();
    float x = (grid.x() + b.x()) + (0.5f * b.width() - 20.0f);
    float y = (grid.y() + b.y()) + (0.5f * b.height() - 20.0f);
    touchCircleAnimateWithX(x, y, std::move(text));
}
