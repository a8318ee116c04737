#include "kit/Timer.h"
#include "backend/headless/Harness.h"
#include "kit/RunLoop.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using kit::Timer;

namespace {

// Records the virtual time of each firing.
struct Recorder {
    backend::Harness& harness;
    std::vector<double> times;
    std::function<void()> callback()
    {
        return [this] { times.push_back(harness.now()); };
    }
};

class TimerTest : public ::testing::Test {
protected:
    backend::Harness harness;
    Recorder recorder { harness, {} };
};

TEST_F(TimerTest, RepeatingTimerFiresEveryIntervalAndOneShotOnce)
{
    auto repeating = Timer::scheduled(1.0, true, {}, recorder.callback());
    std::vector<double> once;
    auto oneShot = Timer::scheduled(1.5, false, {}, [&] { once.push_back(harness.now()); });
    harness.advance(3.25);
    EXPECT_EQ(recorder.times, (std::vector<double> { 1.0, 2.0, 3.0 }));
    EXPECT_EQ(once, std::vector<double> { 1.5 });
    EXPECT_FALSE(oneShot->isValid());
    EXPECT_TRUE(repeating->isValid());
    EXPECT_DOUBLE_EQ(repeating->fireDate(), 4.0);
}

TEST_F(TimerTest, MovingTheFireDateToTheDistantFutureStopsItAndAnEarlierDateRestartsIt)
{
    auto timer = Timer::scheduled(1.0, true, {}, recorder.callback());
    harness.advance(1.5);
    timer->setFireDate(Timer::distantFuture());
    harness.advance(10);
    EXPECT_EQ(recorder.times, std::vector<double> { 1.0 });
    EXPECT_TRUE(timer->isValid());

    timer->setFireDate(harness.now() + 0.5);
    harness.advance(1.6);
    EXPECT_EQ(recorder.times, (std::vector<double> { 1.0, 12.0, 13.0 }));
}

// The loop holds only timers that can fire: one that is stopped, by its fire
// date or for good, is let go of, so a long game's stopped timers cost
// nothing. One that is still held comes back when its fire date does.
TEST_F(TimerTest, TheLoopLetsGoOfAStoppedTimerAndTakesItBackWhenRestarted)
{
    // Stopped and let go of, then restarted by its owner from a callback of
    // another timer: it fires in its slot, once each time.
    std::vector<double> times;
    auto stopped = Timer::scheduled(1.0, true, {}, [&] { times.push_back(harness.now()); });
    stopped->setFireDate(Timer::distantFuture());
    harness.advance(2);
    auto starter = Timer::scheduled(0.5, false, {}, [&] { stopped->setFireDate(harness.now() + 0.25); });
    harness.advance(2);
    EXPECT_EQ(times, (std::vector<double> { 2.75, 3.75 }));

    struct Case {
        const char* name;
        void (*stop)(Timer&); // none: the timer stops itself when it fires
    };
    const Case cases[] = {
        { "fire date in the distant future", [](Timer& t) { t.setFireDate(Timer::distantFuture()); } },
        { "invalidated", [](Timer& t) { t.invalidate(); } },
        { "stopped from its own callback", nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fired = 0;
        Timer* raw = nullptr;
        auto timer = Timer::scheduled(0.5, true, {}, [&fired, &raw, &c] {
            ++fired;
            if (!c.stop)
                raw->setFireDate(Timer::distantFuture());
        });
        raw = timer.get();
        harness.advance(0.6);
        if (c.stop)
            c.stop(*timer);
        std::weak_ptr<Timer> weak = timer;
        timer.reset();
        harness.advance(0.1);
        EXPECT_TRUE(weak.expired()) << "the loop still holds a timer that cannot fire";
        EXPECT_EQ(fired, 1);
    }
}

TEST_F(TimerTest, InvalidatedTimerNeverFiresAgainEvenFromItsOwnCallback)
{
    std::shared_ptr<Timer> timer;
    int fired = 0;
    timer = Timer::scheduled(0.5, true, {}, [&] {
        ++fired;
        timer->invalidate();
    });
    auto other = Timer::scheduled(0.25, false, {}, recorder.callback());
    other->invalidate();
    harness.advance(5);
    EXPECT_EQ(fired, 1);
    EXPECT_TRUE(recorder.times.empty());
}

TEST_F(TimerTest, LateRepeatingTimerFiresOnceThenTakesItsNextFutureSlot)
{
    auto timer = Timer::scheduled(1.0, true, {}, recorder.callback());
    // The clock jumps 3.7 s at once (a long frame): one firing, no burst.
    harness.platform().virtualClock().setNow(3.7);
    kit::RunLoop::main().processUntilNow();
    EXPECT_EQ(recorder.times, std::vector<double> { 3.7 });
    EXPECT_DOUBLE_EQ(timer->fireDate(), 4.0);
    harness.advance(0.3);
    EXPECT_EQ(recorder.times, (std::vector<double> { 3.7, 4.0 }));
}

TEST_F(TimerTest, ExactlyOnTimeFiringKeepsTheGrid)
{
    auto timer = Timer::scheduled(0.25, true, {}, recorder.callback());
    harness.advance(1.0);
    EXPECT_EQ(recorder.times, (std::vector<double> { 0.25, 0.5, 0.75, 1.0 }));
    EXPECT_DOUBLE_EQ(timer->fireDate(), 1.25);
}

TEST_F(TimerTest, TimerNeverFiresIntoADestroyedTarget)
{
    struct Screen {
        int ticks = 0;
    };
    auto screen = std::make_shared<Screen>();
    Screen* raw = screen.get();
    // The raw pointer in the callback is what a screen's own timer captures.
    auto repeating = Timer::scheduled(0.1, true, screen, [raw] { ++raw->ticks; });
    auto oneShot = Timer::scheduled(1.0, false, screen, [raw] { raw->ticks += 100; });
    harness.advance(0.35);
    EXPECT_EQ(screen->ticks, 3);
    std::weak_ptr<Timer> weakOneShot = oneShot;
    oneShot.reset();
    screen.reset();
    harness.advance(2); // would touch freed memory (caught by the sanitizer run)
    EXPECT_FALSE(repeating->isValid());
    EXPECT_TRUE(weakOneShot.expired()) << "the loop lets go of a timer whose target is gone";
}

TEST_F(TimerTest, TimerKeepsNoStrongReferenceToItsTarget)
{
    auto target = std::make_shared<int>(0);
    std::weak_ptr<int> weak = target;
    auto timer = Timer::scheduled(1.0, true, target, [] {});
    target.reset();
    EXPECT_TRUE(weak.expired());
}

TEST_F(TimerTest, TimersFireInTimeOrderWhateverTheOrderOfScheduling)
{
    std::vector<std::string> order;
    auto c = Timer::scheduled(0.3, false, {}, [&] { order.push_back("c"); });
    auto a = Timer::scheduled(0.1, false, {}, [&] { order.push_back("a"); });
    auto b = Timer::scheduled(0.2, true, {}, [&] { order.push_back("b"); });
    harness.advance(0.45);
    EXPECT_EQ(order, (std::vector<std::string> { "a", "b", "c", "b" }));
}

// Timers due at the same moment fire in the order they were scheduled,
// whatever else is in the list, whether they repeat, and however late the
// turn that finds them due.
TEST_F(TimerTest, TimersDueAtTheSameMomentFireInTheOrderOfScheduling)
{
    struct Case {
        const char* name;
        // Schedules timers that record their names into `order`; returns them.
        std::function<std::vector<std::shared_ptr<Timer>>(std::vector<std::string>& order)> schedule;
        std::vector<std::string> expected;
        bool late; // the clock jumps past the moment in one turn
    };
    auto named
        = [](std::vector<std::string>& order, const char* name) { return [&order, name] { order.push_back(name); }; };
    const Case cases[] = {
        { "one-shots with the same interval",
            [&](auto& order) {
                return std::vector { Timer::scheduled(0.5, false, {}, named(order, "z")),
                    Timer::scheduled(0.5, false, {}, named(order, "a")),
                    Timer::scheduled(0.5, false, {}, named(order, "m")) };
            },
            { "z", "a", "m" }, false },
        { "a repeating timer's slot and a one-shot",
            [&](auto& order) {
                return std::vector { Timer::scheduled(0.5, false, {}, named(order, "once")),
                    Timer::scheduled(0.25, true, {}, named(order, "every")) };
            },
            { "every", "once", "every" }, false },
        { "earlier timers leave the list around them",
            [&](auto& order) {
                return std::vector { Timer::scheduled(0.1, false, {}, named(order, "early")),
                    Timer::scheduled(0.5, false, {}, named(order, "second")),
                    Timer::scheduled(0.2, false, {}, named(order, "later")),
                    Timer::scheduled(0.5, false, {}, named(order, "third")) };
            },
            { "early", "later", "second", "third" }, false },
        { "found due late, in one turn",
            [&](auto& order) {
                return std::vector { Timer::scheduled(0.5, false, {}, named(order, "b")),
                    Timer::scheduled(0.5, true, {}, named(order, "a")),
                    Timer::scheduled(0.5, false, {}, named(order, "c")) };
            },
            { "b", "a", "c" }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kit::RunLoop::main().reset();
        harness.platform().virtualClock().setNow(0);
        std::vector<std::string> order;
        auto timers = c.schedule(order);
        if (c.late) {
            harness.platform().virtualClock().setNow(0.6);
            kit::RunLoop::main().processUntilNow();
        } else {
            harness.advance(0.5);
        }
        EXPECT_EQ(order, c.expected);
    }
}

TEST_F(TimerTest, TimerScheduledFromACallbackFiresWithinTheSameAdvance)
{
    std::shared_ptr<Timer> second;
    auto first
        = Timer::scheduled(1.0, false, {}, [&] { second = Timer::scheduled(0.5, false, {}, recorder.callback()); });
    harness.advance(2);
    EXPECT_EQ(recorder.times, std::vector<double> { 1.5 });
}

TEST_F(TimerTest, ZeroIntervalIsRaisedSoATimerCannotSpinInPlace)
{
    int fired = 0;
    auto timer = Timer::scheduled(0, true, {}, [&] { ++fired; });
    EXPECT_GT(timer->interval(), 0);
    harness.advance(0.001);
    EXPECT_NEAR(fired, 0.001 / Timer::minimumInterval(), 1);
}

TEST_F(TimerTest, TimerWhoseOwnerDropsItInsideTheCallbackFinishesSafely)
{
    struct Owner {
        std::shared_ptr<Timer> timer;
        int fired = 0;
    };
    auto owner = std::make_shared<Owner>();
    Owner* raw = owner.get();
    owner->timer = Timer::scheduled(0.5, true, owner, [raw] {
        ++raw->fired;
        raw->timer->invalidate();
        raw->timer.reset();
    });
    harness.advance(2);
    EXPECT_EQ(owner->fired, 1);
}

TEST_F(TimerTest, NextDeadlineIsTheEarliestLiveTimer)
{
    auto& loop = kit::RunLoop::main();
    EXPECT_EQ(loop.nextDeadline(), Timer::distantFuture());
    auto late = Timer::scheduled(2.0, false, {}, [] {});
    auto soon = Timer::scheduled(0.5, false, {}, [] {});
    EXPECT_DOUBLE_EQ(loop.nextDeadline(), 0.5);
    soon->invalidate();
    EXPECT_DOUBLE_EQ(loop.nextDeadline(), 2.0);
    late->setFireDate(Timer::distantFuture());
    EXPECT_EQ(loop.nextDeadline(), Timer::distantFuture());
}

TEST_F(TimerTest, PostedTaskRunsOnTheNextTurnAndTasksItPostsRunAfterIt)
{
    std::vector<int> order;
    auto& loop = kit::RunLoop::main();
    loop.post([&] {
        order.push_back(1);
        loop.post([&] { order.push_back(3); });
    });
    loop.post([&] { order.push_back(2); });
    EXPECT_TRUE(order.empty());
    harness.settle();
    EXPECT_EQ(order, (std::vector<int> { 1, 2, 3 }));
}

}
