// The run loop's cost for the play screen's 60 Hz stopwatch: a repeating
// timer at 0.0166 s driven over 10 s of virtual time; and its cost per frame
// while something animates.
#include "backend/headless/HeadlessPlatform.h"
#include "kit/Animation.h"
#include "kit/RunLoop.h"
#include "kit/Timer.h"
#include "kit/View.h"

#include <benchmark/benchmark.h>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

// Repeating timers of the given intervals, driven over 10 s of virtual time.
void runTimersOverTenSeconds(benchmark::State& state, std::initializer_list<double> intervals)
{
    backend::HeadlessPlatform platform(2);
    auto& loop = kit::RunLoop::main();
    loop.setPlatform(&platform);
    auto owner = std::make_shared<int>(0);
    long fired = 0;
    std::vector<std::shared_ptr<kit::Timer>> timers;
    for (auto _ : state) {
        loop.reset();
        platform.virtualClock().setNow(0);
        for (double interval : intervals)
            timers.push_back(kit::Timer::scheduled(interval, true, owner, [&fired] { ++fired; }));
        loop.advanceTo(10, [&platform](double t) { platform.virtualClock().setNow(t); });
        for (auto& timer : timers)
            timer->invalidate();
        timers.clear();
    }
    state.counters["firings"] = benchmark::Counter(static_cast<double>(fired) / state.iterations());
    loop.reset();
    loop.setPlatform(nullptr);
}

// About 602 firings per 10 s.
void BM_SixtyHertzTimerOverTenSeconds(benchmark::State& state) { runTimersOverTenSeconds(state, { 0.0166 }); }
BENCHMARK(BM_SixtyHertzTimerOverTenSeconds)->Unit(benchmark::kMicrosecond);

// The same with three more timers of the play screen alive: the 1 s round
// clock, the Math Power countdown and the touch circle's 60 Hz step.
void BM_PlayScreenTimersOverTenSeconds(benchmark::State& state)
{
    runTimersOverTenSeconds(state, { 0.0166, 1.0, 1.0, 0.0166 });
}
BENCHMARK(BM_PlayScreenTimersOverTenSeconds)->Unit(benchmark::kMicrosecond);

// A client with a window that costs nothing to draw: what is left is the
// loop's own work for each frame (the step, the deadline, the frame's timing).
class EmptyClient final : public kit::RunLoopClient {
public:
    void handleEvent(const kit::Event&) override { }
    bool isInBackground() const override { return false; }
    bool hasFrameToDraw() const override { return true; }
    void drawFrame(cairo_surface_t*, float, float) override { ++frames; }
    void frameShown(bool) override { }
    long frames { 0 };
};

// One view's fade over 10 s of virtual time through run(): about 601 frames.
void BM_AnimationFramesOverTenSeconds(benchmark::State& state)
{
    backend::HeadlessPlatform platform(1);
    auto& loop = kit::RunLoop::main();
    kit::RunLoopClient* previous = loop.client();
    EmptyClient client;
    loop.setPlatform(&platform);
    loop.setClient(&client);
    auto view = std::make_shared<kit::View>(kit::Rect { 0, 0, 10, 10 });
    for (auto _ : state) {
        loop.reset();
        platform.virtualClock().setNow(0);
        view->setAlpha(1);
        kit::animate(10, 0, {}, [&] { view->setAlpha(0); });
        loop.run();
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(client.frames) / state.iterations());
    loop.reset();
    loop.setClient(previous);
    loop.setPlatform(nullptr);
}
BENCHMARK(BM_AnimationFramesOverTenSeconds)->Unit(benchmark::kMicrosecond);

}
