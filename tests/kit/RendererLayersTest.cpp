#include "backend/headless/Harness.h"
#include "kit/Animation.h"
#include "kit/Renderer.h"
#include "kit/RunLoop.h"
#include "kit/View.h"
#include "kit/Window.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

std::vector<uint32_t> pixels(cairo_surface_t* surface)
{
    cairo_surface_flush(surface);
    int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
    std::vector<uint32_t> out;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface));
        out.insert(out.end(), row, row + width);
    }
    return out;
}

// A translucent view is drawn through a layer, one per level of
// translucency, unless it is a plain view with nothing inside (its colour at
// its alpha is the same picture). A layer is a band of the screen, 120 rows
// of it, whatever the view's size: a full-screen view is drawn band by band.
// The layers are kept while animations run (a frame at each step), and let
// go once a frame is drawn with none running: the screen then stands still.
TEST(RendererLayers, KeptWhileAnimationsRunAndLetGoWhenTheScreenStandsStill)
{
    backend::Harness harness;
    auto window = std::make_shared<kit::Window>();
    window->makeKeyAndVisible();
    auto* shade = window->addSubview(kit::View::make<kit::View>(kit::Rect(0, 0, 320, 480)));
    shade->setBackgroundColor(kit::Color::black());
    shade->setAlpha(0.5f);
    auto* square = shade->addSubview(kit::View::make<kit::View>(kit::Rect(20, 20, 100, 100)));
    square->setBackgroundColor(kit::Color::white());
    square->setAlpha(0.5f);
    auto& loop = kit::RunLoop::main();
    const size_t band = 640u * 120 * 4;

    kit::animate(
        1.0, 0, {}, [&] { shade->setAlpha(0.8f); }, [](bool) {});
    harness.advance(0.5);
    loop.renderFrame();
    EXPECT_EQ(kit::Renderer::layerBytes(), band) << "one for the shade, none for the plain square in it";
    harness.advance(0.6);
    ASSERT_FALSE(loop.hasRunningAnimations());
    loop.renderFrame();
    EXPECT_EQ(kit::Renderer::layerBytes(), 0u);
    std::vector<uint32_t> atRest = pixels(harness.platform().surface());

    // Drawn again at rest, on new layers: the same picture, and nothing kept after it.
    window->setNeedsDisplay();
    loop.renderFrame();
    EXPECT_EQ(kit::Renderer::layerBytes(), 0u);
    EXPECT_EQ(pixels(harness.platform().surface()), atRest);
    // White at 0.5 inside black, the two at 0.8 as a group over the black screen.
    EXPECT_EQ(atRest[100 * 640 + 100] & 0xffffff, 0x666666u);
    EXPECT_EQ(atRest[10 * 640 + 10] & 0xffffff, 0u);
}

}
