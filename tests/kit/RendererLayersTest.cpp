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

// Drawn band by band, a full-screen translucent view is the picture one
// group of the whole screen gives: no seam where bands meet, subviews that
// cross them drawn once in each, a translucent view inside it banded too.
TEST(RendererLayers, AFullScreenViewDrawnBandByBandIsThePictureOfOneGroup)
{
    auto root = kit::View::make<kit::View>(kit::Rect(0, 0, 320, 480));
    root->setBackgroundColor(kit::Color::rgba(0.2f, 0.4f, 0.6f, 1));
    auto* fading = root->addSubview(kit::View::make<kit::View>(kit::Rect(0, 0, 320, 480)));
    fading->setAlpha(0.6f);
    auto add = [](kit::View& parent, kit::Rect frame, kit::Color colour) {
        auto* view = parent.addSubview(kit::View::make<kit::View>(frame));
        view->setBackgroundColor(colour);
        return view;
    };
    // Rows 100-300 and 200-500 of the screen at 2x: across the bands at 120, 240 and 360.
    add(*fading, kit::Rect(10, 50, 200, 100), kit::Color::rgba(1, 0, 0, 1));
    add(*fading, kit::Rect(100, 100, 150, 150), kit::Color::rgba(0, 0, 1, 0.5f));
    auto* inner = add(*fading, kit::Rect(0, 200, 320, 100), kit::Color::clear());
    inner->setAlpha(0.5f);
    add(*inner, kit::Rect(20, 10, 280, 80), kit::Color::white());
    add(*fading, kit::Rect(0, 470, 320, 10), kit::Color::rgba(0, 1, 0, 1));

    cairo_surface_t* drawn = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
    kit::Renderer::releaseLayers();
    kit::Renderer::render(*root, drawn, 2);
    EXPECT_EQ(kit::Renderer::layerBytes(), 2u * 640 * 120 * 4) << "a band for each level";

    cairo_surface_t* grouped = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
    cairo_t* cr = cairo_create(grouped);
    cairo_set_source_rgba(cr, 0.2, 0.4, 0.6, 1);
    cairo_paint(cr);
    auto fill = [cr](double x, double y, double w, double h, double r, double g, double b, double a) {
        cairo_set_source_rgba(cr, r, g, b, a);
        cairo_rectangle(cr, x, y, w, h);
        cairo_fill(cr);
    };
    cairo_push_group(cr);
    fill(20, 100, 400, 200, 1, 0, 0, 1);
    fill(200, 200, 300, 300, 0, 0, 1, 0.5);
    cairo_push_group(cr);
    fill(40, 420, 560, 160, 1, 1, 1, 1);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.5);
    fill(0, 940, 640, 20, 0, 1, 0, 1);
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, 0.6);
    cairo_destroy(cr);

    EXPECT_EQ(pixels(drawn), pixels(grouped));
    cairo_surface_destroy(drawn);
    cairo_surface_destroy(grouped);
    kit::Renderer::releaseLayers();
}

}
