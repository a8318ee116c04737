// What closing the sound device when nothing plays costs the next effect: a
// play that opens the device (and SDL's audio subsystem) again, against a
// play with the device open. SDL's dummy driver stands for the sound card,
// unless SDL_AUDIODRIVER names another.
#include "backend/sdl/SdlAudio.h"
#include "kit/Clock.h"
#include "kit/Paths.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>

namespace {

std::string click() { return kit::Paths::resourceDirectory() + "/sounds/click.wav"; }

class Device {
public:
    Device()
    {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        SDL_Init(0);
        // The library is loaded by the first effect of a session, not here.
        audio.play(click());
        silence();
    }
    ~Device() { SDL_Quit(); }

    // Waits until the device has taken every sample (the effects run in real time).
    void silence()
    {
        while (audio.playing() > 0)
            SDL_Delay(1);
    }
    void close()
    {
        silence();
        clock.setNow(clock.now() + 10);
        audio.closeIfIdle();
    }

    kit::VirtualClock clock;
    backend::SdlAudio audio { clock, 0 };
};

void BM_PlayOpeningTheDevice(benchmark::State& state)
{
    Device device;
    std::string path = click();
    for (auto _ : state) {
        state.PauseTiming();
        device.close();
        state.ResumeTiming();
        device.audio.play(path);
    }
    state.counters["opened"] = device.audio.isOpen();
}
BENCHMARK(BM_PlayOpeningTheDevice)->Unit(benchmark::kMicrosecond)->Iterations(50);

void BM_PlayWithTheDeviceOpen(benchmark::State& state)
{
    Device device;
    std::string path = click();
    device.audio.play(path);
    for (auto _ : state) {
        state.PauseTiming();
        device.silence();
        state.ResumeTiming();
        device.audio.play(path);
    }
}
BENCHMARK(BM_PlayWithTheDeviceOpen)->Unit(benchmark::kMicrosecond)->Iterations(50);

}
