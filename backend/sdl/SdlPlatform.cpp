#include "SdlPlatform.h"

#include "kit/GraphicsContext.h"
#include "kit/Log.h"
#include "kit/RunLoop.h"

#include <SDL.h>
#include <algorithm>
#include <cairo.h>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <thread>

namespace backend {

namespace {

constexpr kit::Size screenPoints { 320, 480 };
constexpr int storeWidth = 640;
constexpr int storeHeight = 960;
// Room for the title bar and panels when the display is too small for the
// full-size window.
constexpr int decorationAllowance = 48;
// Points scrolled per wheel notch.
constexpr float wheelStep = 40;

// cairo's RGB24/ARGB32 layout: 32-bit pixels, red in bits 16-23.
bool cairoCompatible(const SDL_Surface* surface)
{
    const SDL_PixelFormat* format = surface->format;
    return format->BytesPerPixel == 4 && format->Rmask == 0x00ff0000 && format->Gmask == 0x0000ff00
        && format->Bmask == 0x000000ff && surface->pitch % 4 == 0;
}

}

std::unique_ptr<SdlPlatform> SdlPlatform::create()
{
    // Without a session bus (a bare X server, a remote login) libdbus would
    // fork this process to start one through dbus-launch when SDL asks for
    // it; the game needs none. Set before any thread starts: the environment
    // is not safe to change while others read it.
    if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS"); !bus || !*bus)
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    // Pictures come and go as screens change (backgrounds of 2.4 MB, the
    // strips of the instructions). glibc raises its threshold for giving a
    // block a mapping of its own to the largest block freed so far, after
    // which such pictures land in its heaps and their memory is not given
    // back; a fixed threshold keeps every large block in its own mapping.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    // Pictures are decoded on threads of their own; each thread would get
    // a heap of its own, whose pages stay resident after it is gone. One
    // heap for all keeps what one decode freed for the next.
    mallopt(M_ARENA_MAX, 1);
    // Pango reads the font configuration on a thread of its own: start it
    // now, so that it is ready by the first frame.
    kit::GraphicsContext::prepareText();
    // Software surfaces, not OpenGL: much faster to open and far smaller.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "Quillix: no display available (%s)\n", SDL_GetError());
        return nullptr;
    }
    // Without a display SDL falls back to drivers that show nothing; a
    // window nobody can see is no game.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) {
        std::fprintf(stderr, "Quillix: no display available (set DISPLAY or WAYLAND_DISPLAY)\n");
        SDL_Quit();
        return nullptr;
    }
    int width = storeWidth, height = storeHeight;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0)
        Letterbox::fittingWindowSize(
            screenPoints, backingScale, usable.w, usable.h - decorationAllowance, width, height);
    SDL_Window* window = SDL_CreateWindow("Quillix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
        SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!window) {
        std::fprintf(stderr, "Quillix: no display available (%s)\n", SDL_GetError());
        SDL_Quit();
        return nullptr;
    }
    return std::unique_ptr<SdlPlatform>(new SdlPlatform(window));
}

SdlPlatform::SdlPlatform(SDL_Window* window)
    : m_window(window)
{
    SDL_SetWindowMinimumSize(m_window, storeWidth / 8, storeHeight / 8);
    SDL_DisplayMode mode;
    int display = SDL_GetWindowDisplayIndex(m_window);
    if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0)
        m_framePeriod = 1.0 / mode.refresh_rate;
    updateLetterbox();
}

SdlPlatform::~SdlPlatform()
{
    releaseFrameSurfaces();
    if (m_backingStore)
        cairo_surface_destroy(m_backingStore);
    if (m_controller)
        SDL_GameControllerClose(m_controller);
    if (m_controllersInitialised)
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_DestroyWindow(m_window);
    m_audio.reset();
    SDL_Quit();
}

void SdlPlatform::updateLetterbox()
{
    int width = 0, height = 0;
    SDL_GetWindowSize(m_window, &width, &height);
    // Window coordinates and surface pixels agree on X11; the surface is what
    // is drawn into.
    if (SDL_Surface* surface = SDL_GetWindowSurface(m_window)) {
        width = surface->w;
        height = surface->h;
    }
    m_letterbox = Letterbox(screenPoints, backingScale, width, height);
}

kit::Point SdlPlatform::pointFromWindow(int x, int y) const
{
    // Mouse positions are in window coordinates; the letterbox is in surface
    // pixels. They differ only on high-density displays.
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(m_window, &windowWidth, &windowHeight);
    float px = x, py = y;
    if (SDL_Surface* surface = SDL_GetWindowSurface(m_window); surface && windowWidth > 0 && windowHeight > 0) {
        px = x * static_cast<float>(surface->w) / windowWidth;
        py = y * static_cast<float>(surface->h) / windowHeight;
    }
    return m_letterbox.pointFromWindow(px + 0.5f, py + 0.5f);
}

// MARK: Events

std::optional<kit::Event> SdlPlatform::waitEvent(double deadline)
{
    for (;;) {
        m_audio->closeIfIdle();
        double now = m_clock.now();
        // Wake to close the sound device too, so that it does not stay open
        // (and its thread awake) at a still screen.
        double until = std::min(deadline, m_audio->nextCheck());
        if (shaking() || m_shakeNeedsFinalFrame)
            until = std::min(until, std::max(now, m_lastFrame + m_framePeriod));
        SDL_Event event;
        int got = 0;
        if (std::isinf(until) && until > 0) {
            got = SDL_WaitEvent(&event);
        } else {
            double wait = until - now;
            // Whole milliseconds, rounded up, so a wait never ends just short
            // of its deadline and spins.
            int ms = wait > 0 ? static_cast<int>(std::ceil(std::min(wait, 3600.0) * 1000)) : 0;
            got = ms > 0 ? SDL_WaitEventTimeout(&event, ms) : SDL_PollEvent(&event);
        }
        if (got) {
            if (auto translated = translate(event))
                return translated;
            continue;
        }
        now = m_clock.now();
        if (shaking() || m_shakeNeedsFinalFrame) {
            if (now >= m_lastFrame + m_framePeriod) {
                // One more frame once the shake is over, at rest.
                if (!shaking())
                    m_shakeNeedsFinalFrame = false;
                return kit::Event::make(kit::Event::Type::Redraw);
            }
        }
        if (now >= deadline)
            return std::nullopt;
    }
}

std::optional<kit::Event> SdlPlatform::translate(const SDL_Event& event)
{
    using Type = kit::Event::Type;
    switch (event.type) {
    case SDL_QUIT:
        if (m_quitSent)
            return std::nullopt;
        m_quitSent = true;
        return kit::Event::make(Type::Quit);
    case SDL_WINDOWEVENT:
        return windowEvent(event);
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT || m_pressed)
            return std::nullopt;
        m_pressed = true;
        return kit::Event::make(Type::TouchBegan, pointFromWindow(event.button.x, event.button.y));
    case SDL_MOUSEMOTION: {
        if (!m_pressed)
            return std::nullopt;
        // A drag sends far more motion than frames: keep only the latest of
        // the motions waiting in the queue.
        SDL_Event next;
        int x = event.motion.x, y = event.motion.y;
        while (SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) == 1) {
            x = next.motion.x;
            y = next.motion.y;
        }
        return kit::Event::make(Type::TouchMoved, pointFromWindow(x, y));
    }
    case SDL_MOUSEBUTTONUP:
        if (event.button.button != SDL_BUTTON_LEFT || !m_pressed)
            return std::nullopt;
        m_pressed = false;
        return kit::Event::make(Type::TouchEnded, pointFromWindow(event.button.x, event.button.y));
    case SDL_MOUSEWHEEL: {
        float notches = event.wheel.preciseY;
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        if (notches == 0)
            return std::nullopt;
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        // Wheel towards the user shows what is further down: the content
        // moves up, a positive delta.
        return kit::Event::make(Type::Scroll, pointFromWindow(x, y), -notches * wheelStep);
    }
    case SDL_CONTROLLERDEVICEREMOVED:
        if (m_controller && !SDL_GameControllerGetAttached(m_controller)) {
            SDL_GameControllerClose(m_controller);
            m_controller = nullptr;
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

std::optional<kit::Event> SdlPlatform::windowEvent(const SDL_Event& event)
{
    using Type = kit::Event::Type;
    switch (event.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        return kit::Event::make(Type::FocusGained);
    case SDL_WINDOWEVENT_FOCUS_LOST:
        if (m_pressed) {
            // The press will never be released here: cancel it first, then
            // take the focus event again.
            m_pressed = false;
            SDL_Event again = event;
            SDL_PushEvent(&again);
            return kit::Event::make(Type::TouchCancelled);
        }
        return kit::Event::make(Type::FocusLost);
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        if (m_suspended)
            return std::nullopt;
        m_suspended = true;
        return kit::Event::make(Type::Hidden);
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
        if (!m_suspended)
            return std::nullopt;
        m_suspended = false;
        return kit::Event::make(Type::Shown);
    case SDL_WINDOWEVENT_CLOSE:
        if (m_quitSent)
            return std::nullopt;
        m_quitSent = true;
        return kit::Event::make(Type::Quit);
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
        releaseFrameSurfaces();
        updateLetterbox();
        return kit::Event::make(Type::Redraw);
    case SDL_WINDOWEVENT_EXPOSED:
        return kit::Event::make(Type::Redraw);
    default:
        return std::nullopt;
    }
}

// MARK: Frames

void SdlPlatform::releaseFrameSurfaces()
{
    if (m_windowTarget)
        cairo_surface_destroy(m_windowTarget);
    m_windowTarget = nullptr;
    m_wrappedSurface = nullptr;
    m_wrappedPixels = nullptr;
}

cairo_surface_t* SdlPlatform::beginFrame()
{
    // At most one frame per display refresh. The run loop already keeps its
    // frames a 60 Hz refresh apart (on its own grid, whatever it woke late
    // for the last one); only a slower display is held here to its own rate,
    // counted from the start of the last frame so that drawing time does not
    // stretch the interval.
    double now = m_clock.now();
    double next = m_lastFrame + m_framePeriod;
    bool slowDisplay = m_framePeriod > kit::RunLoop::animationFrameInterval() + 0.001;
    if (slowDisplay && m_lastFrame >= 0 && now < next - 0.001) {
        SDL_Delay(static_cast<Uint32>(std::ceil((next - now) * 1000)));
        now = m_clock.now();
    }
    m_lastFrame = now;

    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    m_frame = nullptr;
    if (surface && surface->w == storeWidth && surface->h == storeHeight && cairoCompatible(surface)) {
        if (SDL_MUSTLOCK(surface)) {
            SDL_LockSurface(surface);
            m_locked = true;
        }
        if (surface != m_wrappedSurface || surface->pixels != m_wrappedPixels) {
            releaseFrameSurfaces();
            m_windowTarget = cairo_image_surface_create_for_data(static_cast<unsigned char*>(surface->pixels),
                CAIRO_FORMAT_RGB24, surface->w, surface->h, surface->pitch);
            m_wrappedSurface = surface;
            m_wrappedPixels = surface->pixels;
        }
        m_frame = m_windowTarget;
    } else {
        if (!m_backingStore)
            m_backingStore = cairo_image_surface_create(CAIRO_FORMAT_RGB24, storeWidth, storeHeight);
        m_frame = m_backingStore;
    }
    return m_frame;
}

void SdlPlatform::endFrame()
{
    SDL_Surface* surface = SDL_GetWindowSurface(m_window);
    if (!surface || !m_frame) {
        m_frame = nullptr;
        m_frameRefresh = std::numeric_limits<double>::quiet_NaN();
        return;
    }
    if (m_frame == m_backingStore) {
        cairo_surface_flush(m_backingStore);
        if (SDL_MUSTLOCK(surface))
            SDL_LockSurface(surface);
        if (cairoCompatible(surface)) {
            cairo_surface_t* target = cairo_image_surface_create_for_data(static_cast<unsigned char*>(surface->pixels),
                CAIRO_FORMAT_RGB24, surface->w, surface->h, surface->pitch);
            cairo_t* cr = cairo_create(target);
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_paint(cr);
            kit::Rect box = m_letterbox.destination();
            cairo_rectangle(cr, box.x(), box.y(), box.width(), box.height());
            cairo_clip(cr);
            cairo_translate(cr, box.x(), box.y());
            cairo_scale(cr, box.width() / storeWidth, box.height() / storeHeight);
            cairo_set_source_surface(cr, m_backingStore, 0, 0);
            // Bilinear: the GOOD filter's box filtering costs over 10 ms a frame.
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
            cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
            cairo_paint(cr);
            cairo_destroy(cr);
            cairo_surface_destroy(target);
        } else {
            // An unusual window format (a 16-bit display): let SDL convert.
            SDL_Surface* store = SDL_CreateRGBSurfaceWithFormatFrom(cairo_image_surface_get_data(m_backingStore),
                storeWidth, storeHeight, 32, cairo_image_surface_get_stride(m_backingStore), SDL_PIXELFORMAT_XRGB8888);
            if (store) {
                kit::Rect box = m_letterbox.destination();
                SDL_Rect destination { static_cast<int>(box.x()), static_cast<int>(box.y()),
                    static_cast<int>(box.width()), static_cast<int>(box.height()) };
                if (SDL_MUSTLOCK(surface))
                    SDL_UnlockSurface(surface);
                SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
                SDL_BlitScaled(store, nullptr, surface, &destination);
                SDL_FreeSurface(store);
                if (SDL_MUSTLOCK(surface))
                    SDL_LockSurface(surface);
            }
        }
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
    } else {
        cairo_surface_flush(m_frame);
        if (m_locked)
            SDL_UnlockSurface(surface);
    }
    m_locked = false;
    m_frame = nullptr;
    double hold = holdFor(m_clock.now(), m_frameRefresh);
    if (hold > 0)
        std::this_thread::sleep_for(std::chrono::duration<double>(hold));
    SDL_UpdateWindowSurface(m_window);
    if (std::isfinite(m_frameRefresh))
        m_audio->animationFrameShown();
    m_frameRefresh = std::numeric_limits<double>::quiet_NaN();
    ++m_framesShown;
}

double SdlPlatform::holdFor(double now, double refresh)
{
    if (!std::isfinite(now) || !std::isfinite(refresh))
        return 0;
    return std::clamp(refresh + frameShowDelay - now, 0.0, frameShowDelay);
}

// MARK: Vibration

float SdlPlatform::shakeOffsetAt(double elapsed)
{
    if (elapsed < 0 || elapsed >= shakeDuration)
        return 0;
    constexpr double amplitude = 6; // points
    constexpr double swingsPerSecond = 20;
    double decay = 1 - elapsed / shakeDuration;
    return static_cast<float>(amplitude * decay * std::sin(2 * M_PI * swingsPerSecond * elapsed));
}

bool SdlPlatform::shaking() const { return m_shakeStart >= 0 && m_clock.now() - m_shakeStart < shakeDuration; }

float SdlPlatform::shakeOffset() const
{
    if (m_shakeStart < 0)
        return 0;
    return shakeOffsetAt(m_clock.now() - m_shakeStart);
}

void SdlPlatform::vibrate()
{
    m_shakeStart = m_clock.now();
    m_shakeNeedsFinalFrame = true;
    rumble();
}

void SdlPlatform::rumble()
{
    // The controller subsystem starts on the first vibration: looking for
    // controllers slows start-up, and a program that never vibrates needs none.
    if (!m_controllersInitialised) {
        m_controllersInitialised = true;
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            kit::Log::format("No game controllers: %s", SDL_GetError());
            return;
        }
    }
    if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER))
        return;
    if (m_controller && !SDL_GameControllerGetAttached(m_controller)) {
        SDL_GameControllerClose(m_controller);
        m_controller = nullptr;
    }
    if (!m_controller) {
        for (int i = 0; i < SDL_NumJoysticks() && !m_controller; ++i) {
            if (SDL_IsGameController(i))
                m_controller = SDL_GameControllerOpen(i);
        }
    }
    if (m_controller)
        SDL_GameControllerRumble(m_controller, 0x6000, 0xc000, static_cast<Uint32>(shakeDuration * 1000));
}

}
