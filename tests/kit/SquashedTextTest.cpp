#include "backend/headless/Harness.h"
#include "kit/GraphicsContext.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace {

struct Ink {
    int left { 1 << 20 }, top { 1 << 20 }, right { -1 }, bottom { -1 };
    double total { 0 };
};

// The text drawn white on black at 2x, squashed sideways to `fold` of its
// width as a view turning away in a flip is; what its ink covers.
Ink inkOf(const std::string& text, double fold)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 100);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_translate(cr, 10, 10);
    cairo_scale(cr, 2 * fold, 2);
    kit::GraphicsContext context(cr);
    kit::GraphicsContext::TextStyle style;
    style.font = kit::Font::boldSystemFont(15);
    style.color = kit::Color::white();
    style.alignment = kit::TextAlignment::Center;
    context.drawText(text, kit::Rect(6, 4, 180, 40), style);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    Ink ink;
    for (int y = 0; y < 100; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface));
        for (int x = 0; x < 400; ++x) {
            int level = static_cast<int>(row[x] & 0xff);
            if (level == 0)
                continue;
            ink.total += level / 255.0;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    }
    cairo_surface_destroy(surface);
    return ink;
}

// Squashed text is drawn from the upright text (so that a flip makes no new
// fonts): it must land where the squashed text belongs, as much of it.
TEST(SquashedText, CoversThePlaceOfTheTextSquashed)
{
    backend::Harness harness;
    Ink upright = inkOf("Main menu", 1);
    ASSERT_GT(upright.total, 100);
    for (double fold : { 0.9, 0.5, 0.2 }) {
        SCOPED_TRACE(testing::Message() << "fold " << fold);
        Ink squashed = inkOf("Main menu", fold);
        EXPECT_NEAR(squashed.left - 10, (upright.left - 10) * fold, 1.5);
        EXPECT_NEAR(squashed.right - 10, (upright.right - 10) * fold, 1.5);
        EXPECT_NEAR(squashed.top, upright.top, 1);
        EXPECT_NEAR(squashed.bottom, upright.bottom, 1);
        EXPECT_NEAR(squashed.total, upright.total * fold, upright.total * fold * 0.06);
    }
}

}
