#include "kit/RunLoop.h"
#include "backend/headless/Harness.h"
#include "kit/Animation.h"
#include "kit/Application.h"
#include "kit/Label.h"
#include "kit/Timer.h"
#include "kit/Window.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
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
