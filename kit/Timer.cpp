#include "Timer.h"

#include "RunLoop.h"

#include <cmath>

namespace kit {

namespace {
bool isEmptyWeak(const std::weak_ptr<void>& target)
{
    std::weak_ptr<void> empty;
    return !target.owner_before(empty) && !empty.owner_before(target);
}
}

std::shared_ptr<Timer> Timer::scheduled(
    double interval, bool repeats, std::weak_ptr<void> target, std::function<void()> callback)
{
    auto timer = std::make_shared<Timer>(Badge<Timer> {}, interval, repeats, std::move(target), std::move(callback));
    RunLoop::main().addTimer(timer);
    return timer;
}

Timer::Timer(Badge<Timer>, double interval, bool repeats, std::weak_ptr<void> target, std::function<void()> callback)
    : m_interval(std::isfinite(interval) && interval > minimumInterval() ? interval : minimumInterval())
    , m_repeats(repeats)
    , m_hasTarget(!isEmptyWeak(target))
    , m_target(std::move(target))
    , m_callback(std::move(callback))
{
    m_fireDate = RunLoop::main().now() + m_interval;
}

void Timer::setFireDate(double date)
{
    if (std::isnan(date))
        return;
    m_fireDate = date;
    // Back in range after the loop let go of it: the loop takes it again.
    if (!m_scheduled && m_valid && !isParked()) {
        if (auto self = weak_from_this().lock())
            RunLoop::main().addTimer(self);
    }
}

void Timer::invalidate()
{
    m_valid = false;
    if (m_firing)
        return; // fire() lets go of the callback once it returns
    // The callback's captures may own whoever owns this timer; drop them last.
    auto callback = std::move(m_callback);
    m_callback = nullptr;
    m_target.reset();
}

void Timer::fire(Badge<RunLoop>, double now)
{
    if (!m_valid)
        return;
    // The loop holds the timer too, but the callback may drop every other
    // owner; `self` outlives `target` so the timer survives the target's end.
    auto self = weak_from_this().lock();
    std::shared_ptr<void> target;
    if (m_hasTarget) {
        target = m_target.lock();
        if (!target) {
            invalidate();
            return;
        }
    }
    if (m_repeats) {
        // One firing however late we are; then the first slot after now.
        double next = m_fireDate + m_interval;
        if (next <= now) {
            next = m_fireDate + (std::floor((now - m_fireDate) / m_interval) + 1) * m_interval;
            if (next <= now)
                next += m_interval;
        }
        m_fireDate = next;
    } else {
        m_valid = false;
    }
    m_firing = true;
    if (m_callback)
        m_callback();
    m_firing = false;
    if (!m_valid)
        invalidate();
}

}
