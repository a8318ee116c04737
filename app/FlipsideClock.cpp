#include "FlipsideViewController.h"

#include "FlipsideSharedState.h"
#include "GameRules.h"
#include "GameSettings.h"
#include "GraphView.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/SystemSound.h"
#include "kit/Timer.h"

void FlipsideViewController::countDown()
{
    stopTimer(m_clock);
    m_clock = scheduleTimer(GameRules::clockInterval, true, &FlipsideViewController::decrementTime);
}

void FlipsideViewController::decrementTime()
{
    m_timeStart = GameRules::saturatingAdd(m_timeStart, -1);
    parseTime();
}

void FlipsideViewController::adjustTime(int32_t seconds)
{
    m_timeStart = GameRules::saturatingAdd(m_timeStart, seconds);
    // A live power-up's age (its time less the seconds left) stays the same:
    // only ticks age it.
    for (auto& live : m_onScreenPowerUps)
        live.time = GameRules::saturatingAdd(live.time, seconds);
    parseTime();
}

void FlipsideViewController::parseTime()
{
    if (m_timeStart > 0) {
        if (m_timeLbl)
            m_timeLbl->setText(std::to_string(m_timeStart));
    } else {
        if (m_timeLbl)
            m_timeLbl->setText("0");
        endGame();
        stopTimer(m_clock);
    }

    if (m_timeStart > sharedState().highestTime)
        sharedState().highestTime = m_timeStart;

    if (m_timeStart <= GameRules::vibrationSeconds && settings()->soundOn())
        kit::SystemSound::vibrate();

    if (!m_circleHolder) {
        m_circleHolder = kit::View::make<kit::View>(kit::Rect(5, 5, 54, 54));
        m_circleHolder->setBackgroundColor(kit::Color::clear());
        if (m_interfaceView)
            m_interfaceView->addSubview(m_circleHolder);
    } else {
        clearCircle();
    }

    kit::Rect layer(0, 0, 54, 54);
    auto background = kit::View::make<kit::ImageView>(layer);
    background->setImage(kit::Image::named("timer_background.png"));
    m_circleHolder->addSubview(std::move(background));

    m_circle = kit::View::make<GraphView>(layer);
    m_circle->setFinish(GameRules::sweep(m_timeStart, sharedState().highestTime));
    m_circle->setColour(sharedState().mathPower ? GraphView::mathPowerColour() : GraphView::defaultColour());
    m_circle->setBackgroundColor(kit::Color::clear());
    m_circleHolder->addSubview(m_circle);

    auto centre = kit::View::make<kit::ImageView>(layer);
    centre->setImage(kit::Image::named("timer-center.png"));
    centre->setBackgroundColor(kit::Color::clear());
    m_circleHolder->addSubview(std::move(centre));

    auto overlay = kit::View::make<kit::ImageView>(layer);
    overlay->setImage(kit::Image::named("timerOverlay.png"));
    overlay->setBackgroundColor(kit::Color::clear());
    m_circleHolder->addSubview(std::move(overlay));

    if (GameRules::spawnDue(m_timeStart, !m_onScreenPowerUps.empty()))
        placePowerUp();
    expirePowerUps();
}

void FlipsideViewController::clearCircle()
{
    if (!m_circleHolder)
        return;
    // Copied first: removing a view changes the list being walked.
    auto layers = m_circleHolder->subviews();
    for (const auto& layer : layers)
        layer->removeFromSuperview();
}
