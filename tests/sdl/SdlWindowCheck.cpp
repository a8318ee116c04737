// Opens the real SDL window, draws a small scene into it and keeps it up until
// the window is closed or the process gets SIGTERM; the window test script
// takes a screenshot of the X display meanwhile.
//
//   sdl_window_check [--resize WxH] [--shake] [--touches]
//
// --touches prints every touch and scroll it receives, in screen points:
// "touch began X Y", "touch moved X Y", "touch ended X Y", "scroll D".
// --shake vibrates after the first frame and checks that the window is
// redrawn while the shake lasts, at most once per display refresh, that the
// last frame is at rest and that nothing is drawn afterwards.
//
// Prints "frame N" on standard output after each frame it shows, and exits 0
// when it received Quit, 3 when nothing came for too long, 4 when the shake
// went wrong.
#include "backend/sdl/SdlPlatform.h"
#include "kit/GraphicsContext.h"

#include <SDL.h>
#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

void drawScene(cairo_surface_t* surface, float offsetX = 0)
{
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_scale(cr, 2, 2);
    cairo_translate(cr, offsetX, 0);
    kit::GraphicsContext context(cr);
    context.setFillColor(kit::Color::hex(0x1D2733));
    context.fillRect(kit::Rect(0, 0, 320, 480));
    context.setFillColor(kit::Color::hex(0x2A7FA8));
    context.fillRoundedRect(kit::Rect(20, 20, 58, 58), 9);
    context.setFillColor(kit::Color::hex(0xF2A93B));
    context.fillRoundedRect(kit::Rect(80, 20, 58, 58), 9);
    context.setFillColor(kit::Color::hex(0x5FB85A));
    context.moveTo(160, 240);
    context.addArc(160, 240, 60, static_cast<float>(-M_PI / 2), static_cast<float>(M_PI / 2), 0);
    context.closePath();
    context.fillPath();
    kit::GraphicsContext::TextStyle style;
    style.font = kit::Font::boldSystemFont(24);
    style.color = kit::Color::white();
    style.alignment = kit::TextAlignment::Center;
    context.drawText("Quillix", kit::Rect(0, 380, 320, 40), style);
    cairo_destroy(cr);
}

void printTouch(const kit::Event& event)
{
    using Type = kit::Event::Type;
    const char* phase = nullptr;
    switch (event.type) {
    case Type::TouchBegan:
        phase = "began";
        break;
    case Type::TouchMoved:
        phase = "moved";
        break;
    case Type::TouchEnded:
        phase = "ended";
        break;
    case Type::TouchCancelled:
        phase = "cancelled";
        break;
    case Type::Scroll:
        std::printf("scroll %.0f\n", static_cast<double>(event.delta));
        std::fflush(stdout);
        return;
    default:
        return;
    }
    std::printf("touch %s %.0f %.0f\n", phase, static_cast<double>(event.point.x), static_cast<double>(event.point.y));
    std::fflush(stdout);
}

template<typename Show> bool checkShake(backend::SdlPlatform& platform, const Show& show, bool& quit)
{
    const auto& clock = platform.clock();
    // Let the window system's own first events (expose, focus) pass first.
    for (;;) {
        auto event = platform.waitEvent(clock.now() + 0.3);
        if (!event)
            break;
        if ((quit = event->type == kit::Event::Type::Quit))
            return true;
        if (event->type == kit::Event::Type::Redraw)
            show();
    }
    int before = platform.framesShown();
    platform.vibrate();
    double start = clock.now();
    double end = start + backend::SdlPlatform::shakeDuration + 0.2;
    bool moved = false;
    float lastOffset = 1;
    while (clock.now() < end) {
        auto event = platform.waitEvent(end);
        if (!event)
            break;
        if ((quit = event->type == kit::Event::Type::Quit))
            return true;
        if (event->type != kit::Event::Type::Redraw)
            continue;
        lastOffset = platform.shakeOffset();
        moved |= lastOffset != 0;
        show();
    }
    int frames = platform.framesShown() - before;
    // At most one frame per refresh (60 Hz or slower displays), plus the one
    // at rest; at least one shaken frame and that one, however busy the
    // machine is.
    int most = static_cast<int>((clock.now() - start) * 60) + 3;
    if (frames < 2 || frames > most || !moved || lastOffset != 0) {
        std::fprintf(stderr, "shake: %d frames (at most %d), moved %d, last offset %g\n", frames, most, moved,
            static_cast<double>(lastOffset));
        return false;
    }
    // Then the screen stands still: the platform asks for no more frames.
    double quiet = clock.now() + 0.3;
    int redraws = 0;
    while (auto event = platform.waitEvent(quiet)) {
        if ((quit = event->type == kit::Event::Type::Quit))
            return true;
        redraws += event->type == kit::Event::Type::Redraw;
    }
    std::printf("shake: %s, %d frames, %d redraws after it\n", redraws == 0 ? "ok" : "failed", frames, redraws);
    std::fflush(stdout);
    return redraws == 0;
}

}

int main(int argc, char** argv)
{
    int resizeWidth = 0, resizeHeight = 0;
    bool shake = false, touches = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--resize") == 0 && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &resizeWidth, &resizeHeight);
        else if (std::strcmp(argv[i], "--shake") == 0)
            shake = true;
        else if (std::strcmp(argv[i], "--touches") == 0)
            touches = true;
    }
    auto platform = backend::SdlPlatform::create();
    if (!platform)
        return 2;

    auto show = [&] {
        drawScene(platform->beginFrame(), platform->shakeOffset());
        platform->endFrame();
        std::printf("frame %d\n", platform->framesShown());
        std::fflush(stdout);
    };
    show();
    if (resizeWidth > 0 && resizeHeight > 0)
        SDL_SetWindowSize(platform->window(), resizeWidth, resizeHeight);

    // The window test may end the program at any moment, the shake included.
    bool quit = false;
    if (shake && !checkShake(*platform, show, quit))
        return 4;
    if (quit)
        return 0;

    double giveUp = platform->clock().now() + 60;
    while (platform->clock().now() < giveUp) {
        auto event = platform->waitEvent(giveUp);
        if (!event)
            break;
        if (event->type == kit::Event::Type::Quit)
            return 0;
        if (event->type == kit::Event::Type::Redraw)
            show();
        if (touches)
            printTouch(*event);
    }
    return 3;
}
