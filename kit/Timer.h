#pragma once

#include "Badge.h"

#include <functional>
#include <limits>
#include <memory>

namespace kit {

class RunLoop;

// A timer on the main run loop. It holds only a weak reference to its target:
// once the target is gone the timer never fires again. "Stopping" by moving the
// fire date to distantFuture() and invalidating both work; either way the run
// loop lets go of the timer, so a stopped timer costs the loop nothing. A
// stopped timer that is still held can be started again by giving it a fire
// date in range.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    static constexpr double distantFuture() { return std::numeric_limits<double>::infinity(); }

    // Schedules a timer on the main run loop, first firing interval seconds
    // from now. The callback runs only while target is alive; pass an empty
    // weak_ptr for a timer without a target (it then fires until invalidated).
    static std::shared_ptr<Timer> scheduled(
        double interval, bool repeats, std::weak_ptr<void> target, std::function<void()> callback);

    double interval() const { return m_interval; }
    bool repeats() const { return m_repeats; }
    double fireDate() const { return m_fireDate; }
    void setFireDate(double date);
    bool isValid() const { return m_valid; }
    void invalidate();

    // Shortest interval; smaller ones (and zero) are raised to it so that a
    // timer can never fire twice at the same moment.
    static constexpr double minimumInterval() { return 0.0001; }

    // What only the run loop calls.
    // Runs the callback (while the target lives); a repeating timer first
    // moves to its next slot after `now`, however late it is.
    void fire(Badge<RunLoop>, double now);
    // Invalid, or its target is gone: the run loop drops it.
    bool isDead(Badge<RunLoop>) const { return isDead(); }
    // Stopped (its fire date is the distant future): the loop lets go of it.
    bool isParked(Badge<RunLoop>) const { return isParked(); }
    // In the run loop's list of timers that can fire.
    bool isScheduled(Badge<RunLoop>) const { return m_scheduled; }
    void setScheduled(Badge<RunLoop>, bool scheduled) { m_scheduled = scheduled; }

    // Made by scheduled() only.
    Timer(Badge<Timer>, double interval, bool repeats, std::weak_ptr<void> target, std::function<void()> callback);

private:
    double m_interval { 0 };
    bool m_repeats { false };
    double m_fireDate { 0 };
    bool m_valid { true };
    bool m_hasTarget { false };
    bool m_firing { false };
    bool m_scheduled { false };
    std::weak_ptr<void> m_target;
    std::function<void()> m_callback;

    bool isDead() const { return !m_valid || (m_hasTarget && m_target.expired()); }
    bool isParked() const { return m_fireDate == distantFuture(); }
};

}
