#include "kit/GraphicsContext.h"

#include <cairo.h>
#include <cmath>
#include <gtest/gtest.h>

using kit::Font;
using kit::GraphicsContext;
using kit::Rect;
using kit::TextAlignment;

namespace {

// An in-memory ARGB surface with a context on it, read back pixel by pixel.
class Canvas {
public:
    Canvas(int width, int height)
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height))
        , m_cr(cairo_create(m_surface))
        , m_context(m_cr)
    {
    }
    ~Canvas()
    {
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    GraphicsContext& context() { return m_context; }
    cairo_t* cairo() { return m_cr; }
    int width() const { return cairo_image_surface_get_width(m_surface); }
    int height() const { return cairo_image_surface_get_height(m_surface); }

    uint32_t pixel(int x, int y)
    {
        cairo_surface_flush(m_surface);
        auto* row = cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
        return reinterpret_cast<uint32_t*>(row)[x];
    }
    int alpha(int x, int y) { return static_cast<int>(pixel(x, y) >> 24); }
    int red(int x, int y) { return static_cast<int>((pixel(x, y) >> 16) & 0xff); }

    // Bounding box of the pixels with any coverage; empty when none.
    Rect ink()
    {
        int minX = width(), minY = height(), maxX = -1, maxY = -1;
        for (int y = 0; y < height(); ++y) {
            for (int x = 0; x < width(); ++x) {
                if (alpha(x, y) > 0) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
            }
        }
        if (maxX < 0)
            return {};
        return Rect(minX, minY, maxX - minX + 1, maxY - minY + 1);
    }

private:
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
    GraphicsContext m_context;
};

float radians(double degrees) { return static_cast<float>(degrees * M_PI / 180); }

// The dial's wedge: a pie from 12 o'clock over `sweep` degrees, in a 54 x 54 view.
void drawWedge(GraphicsContext& context, double sweep, int direction = 0)
{
    context.clearRect(Rect(0, 0, 54, 54));
    context.setFillColor(65 / 255.0f, 138 / 255.0f, 39 / 255.0f, 1);
    context.moveTo(27, 27);
    context.addArc(27, 27, 27, radians(-90), radians(sweep - 90), direction);
    context.closePath();
    context.fillPath();
}

struct Quadrants {
    bool topRight, bottomRight, bottomLeft, topLeft;
};

Quadrants filledQuadrants(Canvas& canvas)
{
    // Points well inside each quadrant of the disc.
    return { canvas.alpha(37, 17) == 255, canvas.alpha(37, 37) == 255, canvas.alpha(17, 37) == 255,
        canvas.alpha(17, 17) == 255 };
}

struct WedgeCase {
    double sweep;
    int direction;
    Quadrants expected;
};

void PrintTo(const WedgeCase& c, std::ostream* os) { *os << "sweep " << c.sweep << " direction " << c.direction; }

class WedgeTest : public testing::TestWithParam<WedgeCase> { };

TEST_P(WedgeTest, FillsTheQuadrantsOfItsSweep)
{
    const WedgeCase& c = GetParam();
    Canvas canvas(54, 54);
    drawWedge(canvas.context(), c.sweep, c.direction);
    Quadrants q = filledQuadrants(canvas);
    EXPECT_EQ(q.topRight, c.expected.topRight);
    EXPECT_EQ(q.bottomRight, c.expected.bottomRight);
    EXPECT_EQ(q.bottomLeft, c.expected.bottomLeft);
    EXPECT_EQ(q.topLeft, c.expected.topLeft);
    // Nothing outside the disc: the corners stay clear.
    EXPECT_EQ(canvas.alpha(1, 1), 0);
    EXPECT_EQ(canvas.alpha(52, 52), 0);
}

INSTANTIATE_TEST_SUITE_P(Sweeps, WedgeTest,
    testing::Values(WedgeCase { 0, 0, { false, false, false, false } },
        WedgeCase { 90, 0, { true, false, false, false } }, WedgeCase { 180, 0, { true, true, false, false } },
        WedgeCase { 270, 0, { true, true, true, false } }, WedgeCase { 360, 0, { true, true, true, true } },
        // An end before the start in the increasing direction goes the long
        // way round: -90 degrees fills three quarters.
        WedgeCase { -90, 0, { true, true, true, false } },
        // The other direction runs anticlockwise from 12 o'clock.
        WedgeCase { 90, 1, { false, true, true, true } }),
    [](const testing::TestParamInfo<WedgeCase>& info) {
        std::string name = (info.param.direction ? "Anticlockwise" : "Clockwise");
        name += info.param.sweep < 0 ? "Minus" : "";
        return name + std::to_string(static_cast<int>(std::fabs(info.param.sweep)));
    });

TEST(DrawingContext, WedgeFillsExactlyFromTwelveOClock)
{
    // A 90 degree sweep: just right of 12 o'clock is filled, just left is not;
    // just above 3 o'clock is filled, just below is not.
    Canvas canvas(54, 54);
    drawWedge(canvas.context(), 90);
    EXPECT_EQ(canvas.alpha(29, 5), 255);
    EXPECT_EQ(canvas.alpha(24, 5), 0);
    EXPECT_EQ(canvas.alpha(49, 24), 255);
    EXPECT_EQ(canvas.alpha(49, 29), 0);
}

TEST(DrawingContext, ClearRectErasesOnItsOwnSurface)
{
    Canvas canvas(20, 20);
    canvas.context().setFillColor(1, 0, 0, 1);
    canvas.context().fillRect(Rect(0, 0, 20, 20));
    canvas.context().clearRect(Rect(0, 0, 10, 20));
    EXPECT_EQ(canvas.alpha(5, 10), 0);
    EXPECT_EQ(canvas.alpha(15, 10), 255);
    EXPECT_EQ(canvas.red(15, 10), 255);
}

TEST(DrawingContext, ClearRectAtTheStartOfAViewKeepsWhatIsBeneath)
{
    // Drawn into a shared frame, a view's clearRect clears its own layer,
    // not the views behind it.
    Canvas canvas(20, 20);
    canvas.context().setFillColor(1, 0, 0, 1);
    canvas.context().fillRect(Rect(0, 0, 20, 20));
    canvas.context().beginViewContent(kit::Color::clear());
    canvas.context().clearRect(Rect(0, 0, 20, 20));
    canvas.context().endViewContent();
    EXPECT_EQ(canvas.alpha(10, 10), 255);
    EXPECT_EQ(canvas.red(10, 10), 255);
}

TEST(DrawingContext, HelpersLeaveAPathUnderConstructionAlone)
{
    // A rectangle filled between moveTo and the arc must not swallow the
    // wedge's path.
    Canvas canvas(54, 54);
    auto& context = canvas.context();
    context.setFillColor(0, 0, 1, 1);
    context.moveTo(27, 27);
    context.fillRect(Rect(0, 0, 2, 2));
    context.addArc(27, 27, 27, radians(-90), radians(90), 0);
    context.closePath();
    context.fillPath();
    Quadrants q = filledQuadrants(canvas);
    EXPECT_TRUE(q.topRight && q.bottomRight);
    EXPECT_FALSE(q.bottomLeft || q.topLeft);
}

TEST(DrawingContext, BadGeometryDrawsNothingAndDoesNotBreakTheContext)
{
    Canvas canvas(20, 20);
    auto& context = canvas.context();
    context.setFillColor(1, 1, 1, 1);
    context.save();
    // A flip squashes a view to zero width halfway through: nothing shows.
    context.concat(kit::AffineTransform::scale(0, 1));
    context.fillRect(Rect(0, 0, 20, 20));
    context.restore();
    context.moveTo(10, 10);
    context.addArc(10, 10, NAN, 0, 1, 0);
    context.addArc(10, 10, 5, 0, INFINITY, 0);
    context.fillPath();
    EXPECT_EQ(canvas.ink(), Rect());
    // The context still draws afterwards.
    context.fillRect(Rect(5, 5, 10, 10));
    EXPECT_EQ(cairo_status(canvas.cairo()), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(canvas.ink(), Rect(5, 5, 10, 10));
}

TEST(DrawingContext, RoundedRectLeavesItsCornersOpen)
{
    Canvas canvas(40, 40);
    canvas.context().setFillColor(1, 1, 1, 1);
    canvas.context().fillRoundedRect(Rect(0, 0, 40, 40), 9);
    EXPECT_EQ(canvas.alpha(0, 0), 0);
    EXPECT_EQ(canvas.alpha(39, 39), 0);
    EXPECT_EQ(canvas.alpha(20, 0), 255);
    EXPECT_EQ(canvas.alpha(20, 20), 255);
}

GraphicsContext::TextStyle style(TextAlignment alignment = TextAlignment::Left, int lines = 1, bool shrink = false)
{
    GraphicsContext::TextStyle s;
    s.font = Font::boldSystemFont(20);
    s.color = kit::Color::white();
    s.alignment = alignment;
    s.numberOfLines = lines;
    s.shrinkToFit = shrink;
    return s;
}

TEST(DrawingText, AlignmentPlacesTheTextInItsRect)
{
    struct Case {
        TextAlignment alignment;
        float expectedLeftMargin; // fraction of the free space left of the text
    };
    for (Case c :
        { Case { TextAlignment::Left, 0 }, Case { TextAlignment::Center, 0.5f }, Case { TextAlignment::Right, 1 } }) {
        Canvas canvas(200, 40);
        canvas.context().drawText("Quillix", Rect(0, 0, 200, 40), style(c.alignment));
        Rect ink = canvas.ink();
        ASSERT_FALSE(ink.isEmpty());
        float free = 200 - ink.width();
        EXPECT_NEAR(ink.x(), free * c.expectedLeftMargin, 4) << static_cast<int>(c.alignment);
        // Vertically centred in the rect.
        EXPECT_NEAR(ink.midY(), 20, 4);
    }
}

TEST(DrawingText, NothingToDrawDrawsNothing)
{
    Canvas canvas(100, 40);
    canvas.context().drawText("", Rect(0, 0, 100, 40), style());
    auto clearStyle = style();
    clearStyle.color = kit::Color::clear();
    canvas.context().drawText("text", Rect(0, 0, 100, 40), clearStyle);
    canvas.context().drawText("text", Rect(0, 0, 0, 40), style());
    EXPECT_TRUE(canvas.ink().isEmpty());
}

TEST(DrawingText, UnlimitedLinesWrapByWord)
{
    const std::string text = "You've completed all twelve rounds on expert difficulty";
    Canvas oneLine(160, 200);
    oneLine.context().drawText(text, Rect(0, 0, 160, 200), style(TextAlignment::Left, 1));
    Canvas wrapped(160, 200);
    wrapped.context().drawText(text, Rect(0, 0, 160, 200), style(TextAlignment::Left, 0));
    Rect single = oneLine.ink();
    Rect several = wrapped.ink();
    EXPECT_LE(single.maxX(), 160);
    EXPECT_LE(several.maxX(), 160);
    EXPECT_GT(several.height(), 2.5f * single.height());
    // Words are kept whole: the measured wrap agrees with what was drawn.
    kit::Size measured = GraphicsContext::measureText(text, Font::boldSystemFont(20), 160, 0);
    EXPECT_NEAR(measured.height, several.height(), 12);
}

TEST(DrawingText, UnlimitedLinesStopAtTheRectsHeight)
{
    const std::string text = "one two three four five six seven eight nine ten eleven twelve";
    Canvas canvas(80, 200);
    canvas.context().drawText(text, Rect(0, 60, 80, 50), style(TextAlignment::Left, 0));
    Rect ink = canvas.ink();
    EXPECT_GE(ink.y(), 58);
    EXPECT_LE(ink.maxY(), 112);
}

TEST(DrawingText, ShrinkToFitKeepsOneLineWithinTheWidth)
{
    const std::string text = "You scored 123456 points";
    const Rect rect(0, 0, 120, 40);
    Canvas shrunk(200, 40);
    shrunk.context().drawText(text, rect, style(TextAlignment::Left, 1, true));
    Canvas cut(200, 40);
    cut.context().drawText(text, rect, style(TextAlignment::Left, 1, false));
    Rect shrunkInk = shrunk.ink();
    ASSERT_FALSE(shrunkInk.isEmpty());
    EXPECT_LE(shrunkInk.maxX(), 120);
    // Shrunk glyphs are smaller than the full-size ones cut with an ellipsis.
    EXPECT_LT(shrunkInk.height(), cut.ink().height() - 2);
}

TEST(DrawingText, FittingFontSize)
{
    Font font = Font::systemFont(17);
    // Fits already: unchanged.
    EXPECT_EQ(GraphicsContext::fittingFontSize("+10", font, 40), 17);
    // Too wide: smaller, and then it fits.
    float size = GraphicsContext::fittingFontSize("+1500", font, 40);
    EXPECT_LT(size, 17);
    Font fitted = font;
    fitted.size = size;
    EXPECT_LE(GraphicsContext::measureText("+1500", fitted).width, 40);
    // Never below the minimum asked for, nor below the floor.
    EXPECT_EQ(GraphicsContext::fittingFontSize("a very long text indeed", font, 20, 12), 12);
    EXPECT_EQ(GraphicsContext::fittingFontSize("a very long text indeed", font, 1), GraphicsContext::minimumShrinkSize);
}

TEST(Fonts, PostScriptNamesPickTheWeight)
{
    struct Case {
        const char* name;
        const char* family;
        bool bold;
    };
    for (Case c : { Case { "Helvetica", "Helvetica", false }, Case { "Helvetica-Bold", "Helvetica", true },
             Case { "Helvetica-BoldOblique", "Helvetica", true }, Case { "Helvetica-Oblique", "Helvetica", false },
             Case { "", Font::systemFamily(), false } }) {
        Font font = Font::named(c.name, 20);
        EXPECT_EQ(font.family, c.family) << c.name;
        EXPECT_EQ(font.bold, c.bold) << c.name;
        EXPECT_EQ(font.size, 20);
    }
}

TEST(Fonts, HelveticaResolvesToAMetricCompatibleFace)
{
    // fontconfig maps Helvetica to Nimbus Sans: same advance widths.
    const std::string text = "You scored 1234 points";
    float helvetica = GraphicsContext::measureText(text, Font::named("Helvetica", 20)).width;
    float nimbus = GraphicsContext::measureText(text, Font { "Nimbus Sans", 20, false }).width;
    float bold = GraphicsContext::measureText(text, Font::named("Helvetica-Bold", 20)).width;
    EXPECT_NEAR(helvetica, nimbus, 0.5f);
    EXPECT_GT(bold, helvetica + 2);
    EXPECT_GT(helvetica, 150);
    EXPECT_LT(helvetica, 250);
}

}
