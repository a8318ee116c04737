#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/Renderer.h"
#include "kit/View.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// A picture with every kind of pixel: opaque, half-covered and clear, in
// colours that change from pixel to pixel, so that filtering shows.
std::shared_ptr<kit::Image> pattern(int width, int height)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
        for (int x = 0; x < width; ++x) {
            uint32_t alpha = (x + y) % 3 == 0 ? 255u : ((x * 7 + y * 13) % 256);
            uint32_t r = (x * 37 % 256) * alpha / 255, g = (y * 59 % 256) * alpha / 255,
                     b = ((x ^ y) * 23 % 256) * alpha / 255;
            row[x] = (alpha << 24) | (r << 16) | (g << 8) | b;
        }
    }
    cairo_surface_mark_dirty(surface);
    return std::make_shared<kit::Image>("pattern", surface, 2);
}

std::vector<uint32_t> draw(kit::View& root)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 160);
    kit::Renderer::render(root, surface, 2);
    cairo_surface_flush(surface);
    std::vector<uint32_t> out;
    for (int y = 0; y < 160; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface));
        out.insert(out.end(), row, row + 200);
    }
    cairo_surface_destroy(surface);
    return out;
}

struct Placement {
    const char* what;
    kit::Rect frame;
    float alpha;
    kit::AffineTransform transform;
    bool clipped;
    bool onWholePixels;
};

// A translucent image view with nothing inside, on whole pixels, is painted
// straight at its alpha instead of through a layer: it must give exactly the
// picture the layer gave; across pixels it still goes through a layer. The same view with an empty subview still goes
// through a layer, and is the picture to match.
TEST(Translucency, PaintedWithoutALayerItIsThePictureALayerGives)
{
    const Placement placements[] = {
        { "on whole pixels", kit::Rect(10, 10, 30, 20), 0.5f, kit::AffineTransform::identity(), false, true },
        { "on half points", kit::Rect(10.5f, 7.5f, 30, 20), 0.3f, kit::AffineTransform::identity(), false, true },
        { "across pixels", kit::Rect(10.25f, 7.75f, 30, 20), 0.3f, kit::AffineTransform::identity(), false, false },
        { "scaled up", kit::Rect(3, 4, 61.5f, 47), 0.77f, kit::AffineTransform::identity(), false, true },
        { "sliding", kit::Rect(0, 0, 30, 20), 0.9f, kit::AffineTransform::identity().translatedBy(17.3f, 9.6f), false,
            false },
        { "squashed as in a flip", kit::Rect(20, 10, 60, 50), 0.6f, kit::AffineTransform::identity().scaledBy(0.4f, 1),
            false, true },
        { "squashed across pixels", kit::Rect(20, 10, 60, 50), 0.6f,
            kit::AffineTransform::identity().scaledBy(0.37f, 1), false, false },
        { "turned", kit::Rect(20, 10, 40, 30), 0.6f, kit::AffineTransform { 0, 1, -1, 0, 0, 0 }, false, false },
        { "cut by its parent", kit::Rect(-8, 30, 90, 40), 0.45f, kit::AffineTransform::identity(), true, true },
        { "nearly opaque", kit::Rect(5, 5, 30, 20), 0.996f, kit::AffineTransform::identity(), false, true },
    };
    auto image = pattern(60, 40);
    for (const auto& placement : placements) {
        SCOPED_TRACE(placement.what);
        std::vector<uint32_t> pictures[2];
        for (bool throughLayer : { false, true }) {
            kit::View root(kit::Rect(0, 0, 100, 80));
            root.setBackgroundColor(kit::Color::rgba(0.2f, 0.4f, 0.6f, 1));
            auto* holder = root.addSubview(kit::View::make<kit::View>(kit::Rect(5, 5, 80, 60)));
            holder->setClipsToBounds(placement.clipped);
            auto* view = holder->addSubview(kit::View::make<kit::ImageView>(placement.frame));
            static_cast<kit::ImageView*>(view)->setImage(image);
            view->setTransform(placement.transform);
            view->setAlpha(placement.alpha);
            if (throughLayer)
                view->addSubview(kit::View::make<kit::View>(kit::Rect(0, 0, 0, 0)));
            kit::Renderer::releaseLayers();
            pictures[throughLayer] = draw(root);
            bool layered = throughLayer || !placement.onWholePixels;
            EXPECT_EQ(kit::Renderer::layerBytes(), layered ? 200u * 160 * 4 : 0u);
        }
        EXPECT_EQ(pictures[0], pictures[1]);
        EXPECT_NE(pictures[0], std::vector<uint32_t>(pictures[0].size(), pictures[0][0])) << "something was drawn";
    }
    kit::Renderer::releaseLayers();
}

// A layer stays for the next frame only while frames use it: when the inner
// of two translucent views turns opaque (its fade is over) while the outer
// one still fades, the inner level's layer goes with the next frame.
TEST(Translucency, ALayerNoFrameUsesIsLetGo)
{
    kit::View root(kit::Rect(0, 0, 100, 80));
    auto* outer = root.addSubview(kit::View::make<kit::View>(kit::Rect(0, 0, 100, 80)));
    outer->setAlpha(0.5f);
    auto* inner = outer->addSubview(kit::View::make<kit::View>(kit::Rect(10, 10, 50, 50)));
    inner->addSubview(kit::View::make<kit::View>(kit::Rect(5, 5, 10, 10)))->setBackgroundColor(kit::Color::white());
    const size_t screen = 200u * 160 * 4;
    struct Step {
        float outerAlpha, innerAlpha;
        size_t layers;
    };
    const Step steps[] = { { 0.5f, 0.5f, 2 * screen }, { 0.6f, 1.0f, screen }, { 0.7f, 0.5f, 2 * screen },
        { 1.0f, 0.5f, screen }, { 1.0f, 1.0f, 0 } };
    kit::Renderer::releaseLayers();
    for (const auto& step : steps) {
        outer->setAlpha(step.outerAlpha);
        inner->setAlpha(step.innerAlpha);
        draw(root);
        EXPECT_EQ(kit::Renderer::layerBytes(), step.layers) << step.outerAlpha << " / " << step.innerAlpha;
    }
}

}
