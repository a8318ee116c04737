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

// A translucent view is drawn through a full-screen layer. The layer is kept
// while animations run (a frame at each step), and let go once a frame is
// drawn with none running: the screen then stands still, and at rest it
// would hold 2.4 MB per level of translucency for nothing.
TEST(RendererLayers, KeptWhileAnimationsRunAndLetGoWhenTheScreenStandsStill)
{
    backend::Harness harness;
    auto window = std::make_shared<kit::Window>();
    window->makeKeyAndVisible();
    auto* shade = window->addSubview(kit::View::make<kit::View>(kit::Rect(0, 0, 320, 480)));
    shade->setBackgroundColor(kit::Color::black());
    shade->setAlpha(0.5f);
    auto* inner = shade->addSubview(kit::View::make<kit::View>(kit::Rect(20, 20, 100, 100)));
    inner->setBackgroundColor(kit::Color::white());
    inner->setAlpha(0.5f);
    auto& loop = kit::RunLoop::main();
    const size_t screen = 640u * 960 * 4;

    kit::animate(
        1.0, 0, 0, [&] { shade->setAlpha(0.8f); }, [](bool) {});
    harness.advance(0.5);
    loop.renderFrame();
    EXPECT_EQ(kit::Renderer::layerBytes(), 2 * screen) << "one layer per level, kept between frames";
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
    // Black at 0.8 over the black screen, white at 0.5 inside it, as a group.
    EXPECT_EQ(atRest[100 * 640 + 100] & 0xffffff, 0x666666u);
}

}
