#include "kit/RunLoop.h"
#include "backend/headless/Harness.h"
#include "kit/Animation.h"
#include "kit/Application.h"
#include "kit/Label.h"
#include "kit/Timer.h"
#include "kit/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using kit::Event;
using kit::Timer;

namespace {

// Fails the test and ends the loop if run() is still going at `deadline`
// virtual seconds: a hang shows up as a failure, not a stuck test.
std::shared_ptr<Timer> armReaper(double deadline)
{
    return Timer::scheduled(deadline, false, {}, [] {
        ADD_FAILURE() << "run loop still running: reaped";
        kit::RunLoop::main().quit(99);
    });
}

TEST(RunLoopTest, RunDispatchesQueuedEventsFiresTimersAndReturnsOnQuit)
{
    backend::Harness harness;
    auto reaper = armReaper(60);
    std::vector<double> ticks;
    auto timer = Timer::scheduled(1.0, true, {}, [&] {
        ticks.push_back(harness.now());
        if (ticks.size() == 3)
            harness.platform().pushEvent(Event::make(Event::Type::Quit));
    });
    int code = kit::RunLoop::main().run();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ticks, (std::vector<double> { 1.0, 2.0, 3.0 }));
}

TEST(RunLoopTest, RunDrawsOnlyWhenSomethingChangedAndAtMostOnceATurn)
{
    backend::Harness harness;
    auto reaper = armReaper(60);
    auto window = std::make_shared<kit::Window>();
    auto* label = window->addSubview(std::make_shared<kit::Label>(kit::Rect { 10, 10, 100, 20 }));
    window->makeKeyAndVisible();
    int step = 0;
    // Three changes in one timer callback, then quiet turns.
    auto timer = Timer::scheduled(0.5, true, {}, [&] {
        ++step;
        if (step == 1) {
            label->setText("a");
            label->setText("b");
            label->setAlpha(0.5f);
        }
        if (step == 4)
            kit::RunLoop::main().quit();
    });
    kit::RunLoop::main().run();
    // The first frame, then one for the change; the quiet turns draw nothing.
    EXPECT_EQ(harness.platform().framesDrawn(), 2);
}

TEST(RunLoopTest, SettingAPropertyToItsCurrentValueAsksForNoFrame)
{
    backend::Harness harness;
    auto window = std::make_shared<kit::Window>();
    auto label = std::make_shared<kit::Label>(kit::Rect { 10, 10, 100, 20 });
    window->addSubview(label);
    label->setText("same");
    window->makeKeyAndVisible();
    auto& loop = kit::RunLoop::main();
    loop.renderFrame();
    ASSERT_FALSE(loop.needsDisplay());
    label->setText("same");
    label->setFrame({ 10, 10, 100, 20 });
    label->setAlpha(1);
    label->setHidden(false);
    window->bringSubviewToFront(label.get());
    EXPECT_FALSE(loop.needsDisplay());
    label->setText("other");
    EXPECT_TRUE(loop.needsDisplay());
}

TEST(RunLoopTest, WhileSuspendedNoTimerFiresAndOnReturnALateRepeatingTimerFiresOnce)
{
    backend::Harness harness;
    std::vector<double> ticks;
    auto timer = Timer::scheduled(1.0, true, {}, [&] { ticks.push_back(harness.now()); });
    harness.advance(1.5);
    harness.minimise();
    harness.advance(10);
    EXPECT_EQ(ticks, std::vector<double> { 1.0 });
    harness.restore();
    EXPECT_EQ(ticks, (std::vector<double> { 1.0, 11.5 }));
    EXPECT_DOUBLE_EQ(timer->fireDate(), 12.0);
    harness.advance(0.5);
    EXPECT_EQ(ticks, (std::vector<double> { 1.0, 11.5, 12.0 }));
}

TEST(RunLoopTest, WhileSuspendedNothingAnimates)
{
    backend::Harness harness;
    auto view = std::make_shared<kit::View>(kit::Rect { 0, 0, 10, 10 });
    kit::animate(1.0, 0, {}, [&] { view->setAlpha(0); });
    harness.advance(0.5);
    float halfway = view->presentation().alpha;
    harness.minimise();
    harness.advance(0.25);
    EXPECT_EQ(view->presentation().alpha, halfway);
    harness.restore();
    harness.advance(1);
    EXPECT_EQ(view->presentation().alpha, 0);
}

TEST(RunLoopTest, AdvanceWalksTimersAndAnimationFramesInTimeOrder)
{
    backend::Harness harness;
    auto view = std::make_shared<kit::View>(kit::Rect { 0, 0, 10, 10 });
    std::vector<std::pair<double, float>> seen;
    auto timer
        = Timer::scheduled(0.25, true, {}, [&] { seen.emplace_back(harness.now(), view->presentation().alpha); });
    kit::animate(1.0, 0, { .curve = kit::AnimationCurve::Linear }, [&] { view->setAlpha(0); });
    harness.advance(1.0);
    ASSERT_EQ(seen.size(), 4u);
    // Each timer sees the frames before it drawn: alpha follows the clock.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(seen[i].second, 1 - seen[i].first, 1.0 / 60 + 1e-4) << "at " << seen[i].first;
    EXPECT_EQ(view->presentation().alpha, 0);
}

// The loop knows no window: it hands every event to the client the interface
// installed, asks it for a frame only when it has something to draw, tells it
// whether the screen is about to stand still, and keeps still while the
// client is in the background.
class RecordingClient final : public kit::RunLoopClient {
public:
    std::vector<Event::Type> events;
    std::vector<bool> framesShown; // stillAnimating, per frame
    int framesDrawn { 0 };
    bool background { false };
    bool somethingToDraw { false };

    void handleEvent(const Event& event) override { events.push_back(event.type); }
    bool isInBackground() const override { return background; }
    bool hasFrameToDraw() const override { return somethingToDraw; }
    void drawFrame(cairo_surface_t* surface, float scale, float) override
    {
        EXPECT_NE(surface, nullptr);
        EXPECT_EQ(scale, 2);
        ++framesDrawn;
    }
    void frameShown(bool stillAnimating) override { framesShown.push_back(stillAnimating); }
};

TEST(RunLoopTest, TheLoopServesTheClientItWasGiven)
{
    backend::Harness harness;
    auto& loop = kit::RunLoop::main();
    kit::RunLoopClient* application = loop.client();
    RecordingClient client;
    loop.setClient(&client);

    loop.dispatchEvent(Event::make(Event::Type::TouchBegan));
    loop.dispatchEvent(Event::make(Event::Type::FocusLost));
    loop.dispatchEvent(Event::make(Event::Type::Scroll));
    EXPECT_EQ(client.events,
        (std::vector<Event::Type> { Event::Type::TouchBegan, Event::Type::FocusLost, Event::Type::Scroll }));

    // Nothing to draw: no frame, however much is asked for.
    loop.setNeedsDisplay();
    loop.renderFrame();
    EXPECT_EQ(client.framesDrawn, 0);
    EXPECT_EQ(harness.platform().framesDrawn(), 0);

    client.somethingToDraw = true;
    auto view = std::make_shared<kit::View>(kit::Rect { 0, 0, 10, 10 });
    kit::animate(1.0, 0, {}, [&] { view->setAlpha(0); });
    harness.advance(0.5);
    loop.renderFrame();
    harness.advance(1);
    loop.renderFrame();
    EXPECT_EQ(client.framesDrawn, 2);
    EXPECT_EQ(harness.platform().framesDrawn(), 2);
    EXPECT_EQ(client.framesShown, (std::vector<bool> { true, false }));

    int fired = 0;
    auto timer = Timer::scheduled(1.0, true, {}, [&] { ++fired; });
    client.background = true;
    harness.advance(3);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(loop.nextDeadline(), std::numeric_limits<double>::infinity());
    client.background = false;
    harness.advance(0);
    EXPECT_EQ(fired, 1);

    // Quit reaches the client, and the loop stops by itself.
    loop.dispatchEvent(Event::make(Event::Type::Quit));
    EXPECT_EQ(client.events.back(), Event::Type::Quit);
    EXPECT_TRUE(loop.isQuitting());
    loop.setClient(application);
}

// A platform whose frames take time to draw: showing a frame moves the
// virtual clock on by its cost. It notes when each frame started and the
// refresh it was said to belong to (NaN for none), and counts the waits that
// slept (the wakeups a real window would have), which can end a little after
// their deadline, as a real one's do.
class CostlyFramesPlatform final : public kit::Platform {
public:
    std::function<double(size_t frame)> cost = [](size_t) { return 0.004; };
    double lateWakeup { 0 };
    std::vector<double> frameStarts;
    std::vector<double> frameRefreshes;
    int wakeups { 0 };

    CostlyFramesPlatform() { m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1); }
    ~CostlyFramesPlatform() override { cairo_surface_destroy(m_surface); }
    const kit::Clock& clock() const override { return m_clock; }
    std::optional<Event> waitEvent(double deadline) override
    {
        if (std::isinf(deadline) && deadline > 0)
            return Event::make(Event::Type::Quit);
        if (deadline > m_clock.now()) {
            ++wakeups;
            m_clock.setNow(deadline + lateWakeup);
        }
        return std::nullopt;
    }
    float scale() const override { return 2; }
    cairo_surface_t* beginFrame() override
    {
        frameStarts.push_back(m_clock.now());
        frameRefreshes.push_back(std::numeric_limits<double>::quiet_NaN());
        return m_surface;
    }
    void setFrameRefresh(double refresh) override { frameRefreshes.back() = refresh; }
    void endFrame() override { m_clock.setNow(m_clock.now() + cost(frameStarts.size() - 1)); }
    void playSound(const std::string&) override { }
    void vibrate() override { }

private:
    kit::VirtualClock m_clock;
    cairo_surface_t* m_surface;
};

// Runs the loop on the costly platform with a client that always has a window
// to draw; `setUp` schedules what happens once the loop is on that clock.
void runWithCostlyFrames(CostlyFramesPlatform& platform, const std::function<void()>& setUp)
{
    auto& loop = kit::RunLoop::main();
    kit::RunLoopClient* application = loop.client();
    RecordingClient client;
    client.somethingToDraw = true;
    loop.reset();
    loop.setPlatform(&platform);
    loop.setClient(&client);
    auto reaper = armReaper(60);
    setUp();
    loop.run();
    loop.reset();
    loop.setClient(application);
}

// The slots of the 60 Hz grid from 0 the frames started on, at most `late`
// seconds after them; -1 for a frame off the grid.
std::vector<int> gridSlots(const std::vector<double>& times, double late)
{
    std::vector<int> slots;
    for (double t : times) {
        double slot = std::floor(t * 60 + 1e-6);
        slots.push_back(t - slot / 60 <= late + 1e-6 ? static_cast<int>(slot) : -1);
    }
    return slots;
}

std::vector<int> slotsUpTo(int last, std::initializer_list<int> except = {})
{
    std::vector<int> slots;
    for (int k = 0; k <= last; ++k) {
        if (std::find(except.begin(), except.end(), k) == except.end())
            slots.push_back(k);
    }
    return slots;
}

// Frames keep the 60 Hz cadence however long they take to draw: the drawing
// time is not added to the interval. A frame that overruns its refresh gives
// that one up and the next frame takes the following slot, with no burst to
// catch up. Once nothing moves no frame is drawn and the loop sleeps.
TEST(RunLoopTest, FramesOfAnAnimationComeOnTheSixtyHertzGridWhateverTheyCostToDraw)
{
    struct Case {
        const char* name;
        std::function<double(size_t)> cost;
        double lateWakeup;
        std::vector<int> slots;
        // When set, the fade is two animations, the second started by the
        // first's completion at this moment, between two refreshes (a flip's
        // halves): the frames keep one grid across the seam.
        double seam { 0 };
        // Wakeups besides one a frame: the seam's own, where it falls
        // between frames rather than inside one.
        int seamWakeups { 0 };
    };
    const Case cases[] = {
        { "4 ms a frame", [](size_t) { return 0.004; }, 0, slotsUpTo(30) },
        { "12 ms a frame", [](size_t) { return 0.012; }, 0, slotsUpTo(30) },
        // The frame at slot 5 takes 20 ms, past slot 6.
        { "one frame of 20 ms", [](size_t frame) { return frame == 5 ? 0.020 : 0.004; }, 0, slotsUpTo(30, { 6 }) },
        // Every frame overruns: every other slot.
        { "20 ms a frame", [](size_t) { return 0.020; }, 0,
            { 0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30 } },
        // Waking late for a frame does not push the next one off its slot.
        { "4 ms a frame, woken 1.5 ms late", [](size_t) { return 0.004; }, 0.0015, slotsUpTo(30) },
        { "12 ms a frame, woken 3 ms late", [](size_t) { return 0.012; }, 0.003, slotsUpTo(30) },
        { "two halves, the seam between refreshes", [](size_t) { return 0.004; }, 0, slotsUpTo(30), 15.5 / 60, 1 },
        // The seam falls while slot 15's frame is drawn, so the sequel starts
        // when that frame ends, and so ends after slot 30: its last step
        // takes slot 31.
        { "two halves, 12 ms a frame, woken 1.5 ms late", [](size_t) { return 0.012; }, 0.0015, slotsUpTo(31),
            15.5 / 60, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        backend::Harness harness;
        CostlyFramesPlatform platform;
        platform.cost = c.cost;
        platform.lateWakeup = c.lateWakeup;
        auto view = std::make_shared<kit::View>(kit::Rect { 0, 0, 10, 10 });
        std::shared_ptr<Timer> quit;
        runWithCostlyFrames(platform, [&] {
            if (c.seam > 0) {
                kit::animate(
                    c.seam, 0, { .curve = kit::AnimationCurve::Linear }, [&] { view->setAlpha(0.5f); },
                    [&](bool) {
                        kit::animate(
                            0.5 - c.seam, 0, { .curve = kit::AnimationCurve::Linear }, [&] { view->setAlpha(0); });
                    });
            } else {
                kit::animate(0.5, 0, { .curve = kit::AnimationCurve::Linear }, [&] { view->setAlpha(0); });
            }
            // A still second after the animation: nothing to draw.
            quit = Timer::scheduled(1.5, false, {}, [] { kit::RunLoop::main().quit(); });
        });
        EXPECT_EQ(gridSlots(platform.frameStarts, c.lateWakeup), c.slots);
        // Each frame, from the first to the last step's, is said to belong
        // to its slot's refresh, so that the window can show it then.
        ASSERT_EQ(platform.frameRefreshes.size(), c.slots.size());
        for (size_t i = 0; i < c.slots.size(); ++i)
            EXPECT_NEAR(platform.frameRefreshes[i], c.slots[i] / 60.0, 1e-9) << "frame " << i;
        // One wakeup per frame (its step and its frame together), then one
        // for the timer that ends the run, and one for the seam: none while
        // the screen stands still.
        EXPECT_EQ(platform.wakeups, static_cast<int>(c.slots.size()) - 1 + 1 + c.seamWakeups);
        EXPECT_EQ(view->presentation().alpha, 0);
    }
}

// A 60 Hz timer that changes what is shown (the play screen's stopwatch)
// runs a little ahead of the refreshes: each of its ticks is drawn at once,
// one frame and one wakeup a tick, whatever the frames cost.
TEST(RunLoopTest, ASixtyHertzTimerIsDrawnAtEachTickWithOneWakeupATick)
{
    for (double cost : { 0.0005, 0.004, 0.012 }) {
        SCOPED_TRACE(cost);
        backend::Harness harness;
        CostlyFramesPlatform platform;
        platform.cost = [cost](size_t) { return cost; };
        std::vector<double> ticks;
        std::shared_ptr<Timer> stopwatch;
        std::shared_ptr<Timer> quit;
        runWithCostlyFrames(platform, [&] {
            stopwatch = Timer::scheduled(0.0166, true, {}, [&] {
                ticks.push_back(kit::RunLoop::main().now());
                kit::RunLoop::main().setNeedsDisplay();
            });
            quit = Timer::scheduled(1.01, false, {}, [] { kit::RunLoop::main().quit(); });
        });
        // The first frame at 0, then one at each tick.
        ASSERT_EQ(platform.frameStarts.size(), ticks.size() + 1);
        for (size_t i = 0; i < ticks.size(); ++i)
            EXPECT_EQ(platform.frameStarts[i + 1], ticks[i]) << "tick " << i;
        // No animation: each is shown as soon as it is drawn.
        for (double refresh : platform.frameRefreshes)
            EXPECT_TRUE(std::isnan(refresh));
        EXPECT_EQ(platform.wakeups, static_cast<int>(ticks.size()) + 1);
    }
}

TEST(RunLoopTest, ResetDropsTimersAnimationsAndTasks)
{
    backend::Harness harness;
    int fired = 0;
    auto timer = Timer::scheduled(1, true, {}, [&] { ++fired; });
    auto view = std::make_shared<kit::View>(kit::Rect { 0, 0, 10, 10 });
    bool completed = false;
    kit::animate(
        1, 0, {}, [&] { view->setAlpha(0); }, [&](bool) { completed = true; });
    kit::RunLoop::main().post([&] { ++fired; });
    kit::RunLoop::main().reset();
    harness.advance(5);
    EXPECT_EQ(fired, 0);
    EXPECT_FALSE(completed);
    EXPECT_FALSE(view->isAnimatingOrInAnimatingAncestor());
}

}
