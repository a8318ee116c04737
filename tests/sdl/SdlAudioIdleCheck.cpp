// Opens the real SDL window, plays a short tone through the platform (SDL's
// dummy audio driver) and checks what the waiting loop does with the sound
// device, then keeps the window up until Quit or SIGTERM:
//
// - while the loop waits with nothing due (an infinite deadline), it wakes by
//   itself to close the device once the tone is over: the device's thread is
//   gone before anything else wakes the loop;
// - a press of the pointer, passed on as the application does while the
//   sound is on (prepareSound), opens the device again, ahead of the effect
//   that its release usually brings.
//
// Prints "audio idle: ok" when both hold; exits 5 when they do not, 0 on Quit.
#include "ToneFile.h"
#include "backend/sdl/SdlAudio.h"
#include "backend/sdl/SdlPlatform.h"

#include <SDL.h>
#include <atomic>
#include <cairo.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// SDL's audio threads ("SDLAudioP2", ...); a new thread takes its name a
// moment after it starts.
int audioThreads()
{
    int n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        n += name.rfind("SDLAudio", 0) == 0;
    }
    return n;
}

void pause(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

void drawScene(cairo_surface_t* surface)
{
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.11, 0.15, 0.2);
    cairo_paint(cr);
    const double colours[][3] = { { 0.16, 0.5, 0.66 }, { 0.95, 0.66, 0.23 }, { 0.37, 0.72, 0.35 } };
    for (int i = 0; i < 3; ++i) {
        cairo_set_source_rgb(cr, colours[i][0], colours[i][1], colours[i][2]);
        cairo_rectangle(cr, 40 + 200 * i, 400, 160, 160);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
}

SDL_Event mouseButton(SDL_Window* window, Uint32 type)
{
    SDL_Event event {};
    event.type = type;
    event.button.windowID = SDL_GetWindowID(window);
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = 320;
    event.button.y = 480;
    return event;
}

// Waits for an event of `type`; false on Quit (or when none comes in time).
bool waitFor(backend::SdlPlatform& platform, kit::Event::Type type, bool& quit)
{
    double giveUp = platform.clock().now() + 10;
    while (auto event = platform.waitEvent(giveUp)) {
        if ((quit = event->type == kit::Event::Type::Quit))
            return false;
        if (event->type == type)
            return true;
    }
    return false;
}

}

int main()
{
    auto platform = backend::SdlPlatform::create();
    if (!platform)
        return 2;
    auto show = [&] {
        drawScene(platform->beginFrame());
        platform->endFrame();
    };
    show();
    // Let the window system's own first events pass.
    const auto& clock = platform->clock();
    bool quit = false;
    for (double until = clock.now() + 0.3; auto event = platform->waitEvent(until);) {
        if (event->type == kit::Event::Type::Quit)
            return 0;
        if (event->type == kit::Event::Type::Redraw)
            show();
    }

    std::string tone
        = (std::filesystem::temp_directory_path() / ("quillix-idle-" + std::to_string(getpid()) + ".wav")).string();
    writeTone(tone, 0.1, 660);
    platform->playSound(tone);
    pause(0.05);
    const int playing = audioThreads();

    // Nothing else will wake the loop until this thread does, well after the
    // tone and the device's linger are over; it looks at the threads first.
    std::atomic<int> seenWhileWaiting { -1 };
    std::thread waker([&] {
        pause(0.1 + backend::SdlAudio::defaultLinger + 1.0);
        seenWhileWaiting = audioThreads();
        SDL_Event wake {};
        wake.type = SDL_WINDOWEVENT;
        wake.window.event = SDL_WINDOWEVENT_EXPOSED;
        wake.window.windowID = SDL_GetWindowID(platform->window());
        SDL_PushEvent(&wake);
    });
    bool woken = false;
    while (!woken && !quit) {
        auto event = platform->waitEvent(INFINITY);
        if (!event)
            continue;
        quit = event->type == kit::Event::Type::Quit;
        woken = event->type == kit::Event::Type::Redraw && seenWhileWaiting >= 0;
    }
    waker.join();
    std::filesystem::remove(tone);
    if (quit)
        return 0;
    int closed = seenWhileWaiting;

    // A press opens the device again, before any sound is asked for.
    SDL_Event press = mouseButton(platform->window(), SDL_MOUSEBUTTONDOWN);
    SDL_PushEvent(&press);
    if (!waitFor(*platform, kit::Event::Type::TouchBegan, quit))
        return quit ? 0 : 5;
    platform->prepareSound();
    pause(0.05);
    int pressed = audioThreads();
    SDL_Event release = mouseButton(platform->window(), SDL_MOUSEBUTTONUP);
    SDL_PushEvent(&release);
    if (!waitFor(*platform, kit::Event::Type::TouchEnded, quit))
        return quit ? 0 : 5;

    bool ok = playing == 1 && closed == 0 && pressed == 1;
    std::printf("audio idle: %s (audio threads: %d playing, %d while waiting after it, %d at a press)\n",
        ok ? "ok" : "failed", playing, closed, pressed);
    std::fflush(stdout);
    if (!ok)
        return 5;
    show();
    while (auto event = platform->waitEvent(clock.now() + 60)) {
        if (event->type == kit::Event::Type::Quit)
            return 0;
        if (event->type == kit::Event::Type::Redraw)
            show();
    }
    return 3;
}
