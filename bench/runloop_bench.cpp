// The run loop's cost for the play screen's 60 Hz stopwatch: a repeating
// timer at 0.0166 s driven over 10 s of virtual time.
#include "backend/headless/HeadlessPlatform.h"
#include "kit/RunLoop.h"
#include "kit/Timer.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

void BM_SixtyHertzTimerOverTenSeconds(benchmark::State& state)
{
    backend::HeadlessPlatform platform(2);
    auto& loop = kit::RunLoop::main();
    loop.setPlatform(&platform);
    auto owner = std::make_shared<int>(0);
    long fired = 0;
    for (auto _ : state) {
        loop.reset();
        platform.virtualClock().setNow(0);
        auto timer = kit::Timer::scheduled(0.0166, true, owner, [&fired] { ++fired; });
        loop.advanceTo(10, [&platform](double t) { platform.virtualClock().setNow(t); });
        timer->invalidate();
    }
    // About 602 firings per 10 s.
    state.counters["firings"] = benchmark::Counter(static_cast<double>(fired) / state.iterations());
    loop.reset();
    loop.setPlatform(nullptr);
}
BENCHMARK(BM_SixtyHertzTimerOverTenSeconds)->Unit(benchmark::kMicrosecond);

// The same with three more timers of the play screen alive: the 1 s round
// clock, the Math Power countdown and the touch circle's 60 Hz step.
void BM_PlayScreenTimersOverTenSeconds(benchmark::State& state)
{
    backend::HeadlessPlatform platform(2);
    auto& loop = kit::RunLoop::main();
    loop.setPlatform(&platform);
    auto owner = std::make_shared<int>(0);
    long fired = 0;
    for (auto _ : state) {
        loop.reset();
        platform.virtualClock().setNow(0);
        auto count = [&fired] { ++fired; };
        auto timers
            = { kit::Timer::scheduled(0.0166, true, owner, count), kit::Timer::scheduled(1.0, true, owner, count),
                  kit::Timer::scheduled(1.0, true, owner, count), kit::Timer::scheduled(0.0166, true, owner, count) };
        loop.advanceTo(10, [&platform](double t) { platform.virtualClock().setNow(t); });
        for (auto& timer : timers)
            timer->invalidate();
    }
    state.counters["firings"] = benchmark::Counter(static_cast<double>(fired) / state.iterations());
    loop.reset();
    loop.setPlatform(nullptr);
}
BENCHMARK(BM_PlayScreenTimersOverTenSeconds)->Unit(benchmark::kMicrosecond);

}
