// Opens the real SDL window, draws a small scene into it and keeps it up until
// the window is closed or the process gets SIGTERM; the window test script
// takes a screenshot of the X display meanwhile.
//
//   sdl_window_check [--resize WxH]
//
// Prints "frame N" on standard output after each frame it shows, and exits 0
// when it received Quit, 3 when nothing came for too long.
#include "backend/sdl/SdlPlatform.h"
#include "kit/GraphicsContext.h"

#include <SDL.h>
#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

void drawScene(cairo_surface_t* surface)
{
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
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

}

int main(int argc, char** argv)
{
    int resizeWidth = 0, resizeHeight = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--resize") == 0 && i + 1 < argc)
            std::sscanf(argv[++i], "%dx%d", &resizeWidth, &resizeHeight);
    }
    auto platform = backend::SdlPlatform::create();
    if (!platform)
        return 2;

    auto show = [&] {
        drawScene(platform->beginFrame());
        platform->endFrame();
        std::printf("frame %d\n", platform->framesShown());
        std::fflush(stdout);
    };
    show();
    if (resizeWidth > 0 && resizeHeight > 0)
        SDL_SetWindowSize(platform->window(), resizeWidth, resizeHeight);

    double giveUp = platform->clock().now() + 20;
    while (platform->clock().now() < giveUp) {
        auto event = platform->waitEvent(giveUp);
        if (!event)
            break;
        if (event->type == kit::Event::Type::Quit)
            return 0;
        if (event->type == kit::Event::Type::Redraw)
            show();
    }
    return 3;
}
