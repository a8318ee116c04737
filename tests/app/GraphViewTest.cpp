#include "app/GraphView.h"
#include "kit/Renderer.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

namespace {

struct Pixel {
    int r, g, b;
    bool operator==(const Pixel&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Pixel& p)
{
    return os << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

// Draws a 54-point dial wedge at 1x over the black screen and reads pixels back.
class Wedge {
public:
    Wedge(int finish, std::optional<kit::Color> colour = std::nullopt)
    {
        m_view = kit::View::make<GraphView>(kit::Rect(0, 0, 54, 54));
        m_view->setFinish(finish);
        if (colour)
            m_view->setColour(colour);
        m_surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 54, 54);
        kit::Renderer::render(*m_view, m_surface, 1);
    }
    ~Wedge() { cairo_surface_destroy(m_surface); }

    Pixel at(int x, int y) const
    {
        cairo_surface_flush(m_surface);
        const unsigned char* data = cairo_image_surface_get_data(m_surface);
        int stride = cairo_image_surface_get_stride(m_surface);
        uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
        return { static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff) };
    }
    GraphView& view() { return *m_view; }

private:
    std::shared_ptr<GraphView> m_view;
    cairo_surface_t* m_surface { nullptr };
};

const Pixel green { 65, 138, 39 };
const Pixel blue { 0, 76, 194 };
const Pixel black { 0, 0, 0 };

// Points well inside each quadrant of the disc, clockwise from 12 o'clock.
struct Quadrants {
    Pixel upperRight, lowerRight, lowerLeft, upperLeft;
};
Quadrants quadrants(const Wedge& w) { return { w.at(40, 14), w.at(40, 40), w.at(14, 40), w.at(14, 14) }; }

TEST(GraphView, TheWedgeRunsClockwiseFromTwelve)
{
    struct Case {
        int finish;
        bool ur, lr, ll, ul;
    };
    const Case cases[] = {
        { 0, false, false, false, false },
        { 90, true, false, false, false },
        { 180, true, true, false, false },
        { 270, true, true, true, false },
        { 342, true, true, true, true },
        { 360, true, true, true, true },
    };
    for (const auto& c : cases) {
        Wedge w(c.finish);
        auto q = quadrants(w);
        EXPECT_EQ(q.upperRight, c.ur ? green : black) << c.finish;
        EXPECT_EQ(q.lowerRight, c.lr ? green : black) << c.finish;
        EXPECT_EQ(q.lowerLeft, c.ll ? green : black) << c.finish;
        EXPECT_EQ(q.upperLeft, c.ul ? green : black) << c.finish;
        // Outside the disc nothing is drawn.
        EXPECT_EQ(w.at(1, 1), black) << c.finish;
    }
}

TEST(GraphView, ANegativeSweepDrawsAnEmptyDial)
{
    // The arc would take the long way round (342 degrees for -18); the
    // clock has run out, so the dial shows nothing.
    Wedge w(-18);
    auto q = quadrants(w);
    EXPECT_EQ(q.upperRight, black);
    EXPECT_EQ(q.lowerLeft, black);
    EXPECT_EQ(q.upperLeft, black);
}

TEST(GraphView, DefaultGreenUntilAColourIsSet)
{
    Wedge plain(360);
    EXPECT_EQ(plain.at(27, 40), green);
    ASSERT_TRUE(plain.view().colour());
    EXPECT_EQ(*plain.view().colour(), GraphView::defaultColour());

    Wedge mathPower(360, GraphView::mathPowerColour());
    EXPECT_EQ(mathPower.at(27, 40), blue);
}

TEST(GraphView, RadiansInDoubleThenSingle)
{
    EXPECT_EQ(radians(180), static_cast<float>(std::numbers::pi));
    EXPECT_EQ(radians(-90), static_cast<float>(-std::numbers::pi / 2));
    EXPECT_EQ(radians(0), 0.0f);
    EXPECT_EQ(radians(252), static_cast<float>(252 * std::numbers::pi / 180));
}

}
