#pragma once

#include "Letterbox.h"
#include "SdlAudio.h"
#include "kit/Platform.h"

#include <limits>
#include <memory>
#include <optional>

#include <SDL_gamecontroller.h>

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace backend {

// The desktop platform: one SDL window titled "Quillix" showing the
// 320 x 480-point screen drawn at 2x into a 640 x 960 backing store. cairo
// draws straight into SDL's window surface (no OpenGL, no SDL_Renderer:
// they cost start-up time and memory); a window of any other size gets the
// backing store scaled into it, letterboxed. The mouse is the finger.
class SdlPlatform final : public kit::Platform {
public:
    // Opens the window, or prints one line saying why it cannot ("Quillix: no
    // display available (...)") and returns nullptr.
    static std::unique_ptr<SdlPlatform> create();
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    const kit::Clock& clock() const override { return m_clock; }
    std::optional<kit::Event> waitEvent(double deadline) override;
    float scale() const override { return backingScale; }
    cairo_surface_t* beginFrame() override;
    void endFrame() override;
    void setFrameRefresh(double refresh) override { m_frameRefresh = refresh; }
    bool isSuspended() const override { return m_suspended; }
    void playSound(const std::string& path) override { m_audio->play(path); }
    void prepareSound() override { m_audio->prepare(); }
    void vibrate() override;
    float shakeOffset() const override;

    // The shake's horizontal offset in points, `elapsed` seconds into it:
    // a few quick swings that die away, 0 once it is over.
    static float shakeOffsetAt(double elapsed);
    static constexpr double shakeDuration = 0.3;
    // The window has no vertical sync to show frames on, so a frame of an
    // animation is held until this long after its refresh: frames that take
    // less time than this to draw all come a refresh apart.
    static constexpr double frameShowDelay = 0.008;
    // How long to hold such a frame, done drawing at `now`: nothing for
    // one already late.
    static double holdFor(double now, double refresh);
    static constexpr float backingScale = 2;

    SDL_Window* window() const { return m_window; }
    // Frames shown so far.
    int framesShown() const { return m_framesShown; }

private:
    explicit SdlPlatform(SDL_Window* window);

    std::optional<kit::Event> translate(const SDL_Event& event);
    std::optional<kit::Event> windowEvent(const SDL_Event& event);
    kit::Point pointFromWindow(int x, int y) const;
    void updateLetterbox();
    bool shaking() const;
    void rumble();
    void releaseFrameSurfaces();

    SDL_Window* m_window;
    kit::SteadyClock m_clock;
    // Closed before SDL itself shuts down.
    std::unique_ptr<SdlAudio> m_audio { std::make_unique<SdlAudio>(m_clock) };
    Letterbox m_letterbox;

    // The window surface wrapped for cairo, when it can be drawn into
    // directly; otherwise the offscreen backing store.
    SDL_Surface* m_wrappedSurface { nullptr };
    void* m_wrappedPixels { nullptr };
    cairo_surface_t* m_windowTarget { nullptr };
    cairo_surface_t* m_backingStore { nullptr };
    cairo_surface_t* m_frame { nullptr };
    bool m_locked { false };

    double m_framePeriod { 1.0 / 60 };
    // When the last frame started.
    double m_lastFrame { -1 };
    // The refresh the frame being drawn belongs to, or NaN.
    double m_frameRefresh { std::numeric_limits<double>::quiet_NaN() };
    int m_framesShown { 0 };

    bool m_pressed { false };
    bool m_suspended { false };
    bool m_quitSent { false };

    double m_shakeStart { -1 };
    bool m_shakeNeedsFinalFrame { false };
    bool m_controllersInitialised { false };
    SDL_GameController* m_controller { nullptr };
};

}
