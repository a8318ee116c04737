#include "backend/headless/Harness.h"
#include "kit/Animation.h"
#include "kit/GraphicsContext.h"
#include "kit/Label.h"
#include "kit/Renderer.h"
#include "kit/View.h"
#include "kit/Window.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

using kit::Rect;
using kit::View;

class CountingView : public View {
public:
    using View::View;
    int draws = 0;
    void drawRect(kit::GraphicsContext&, const Rect&) override { ++draws; }
};

uint32_t pixelAt(cairo_surface_t* surface, int x, int y)
{
    cairo_surface_flush(surface);
    const auto* row = reinterpret_cast<const uint32_t*>(
        cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface));
    return row[x] & 0xffffff;
}

// A flattened screen (as in a flip) over a black window: a counting view
// and a label inside its bounds, a white square reaching out of them.
class FlattenedView : public ::testing::Test {
protected:
    void SetUp() override
    {
        window->setBackgroundColor(kit::Color::black());
        screen = window->addSubview(View::make<View>(Rect(0, 0, 320, 480)));
        screen->setBackgroundColor(kit::Color::hex(0x1D2733));
        counter = screen->addSubview(View::make<CountingView>(Rect(10, 10, 50, 50)));
        label = screen->addSubview(View::make<kit::Label>(Rect(20, 200, 280, 40)));
        label->setText("before");
        label->setTextColor(kit::Color::white());
        outside = screen->addSubview(View::make<View>(Rect(300, 300, 100, 40)));
        outside->setBackgroundColor(kit::Color::white());
        screen->setFlattening(View::Flattening::On);
    }
    void TearDown() override
    {
        cairo_surface_destroy(surface);
        kit::Renderer::releaseLayers();
    }
    void frame() { kit::Renderer::render(*window, surface, 2); }

    backend::Harness harness;
    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    View* screen = nullptr;
    CountingView* counter = nullptr;
    kit::Label* label = nullptr;
    View* outside = nullptr;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 640, 960);
};

// Its picture is drawn once and shown again, however the screen is placed,
// turned or faded; drawn again when something inside changed.
TEST_F(FlattenedView, ItsPictureIsDrawnAgainOnlyWhenSomethingInsideChanges)
{
    frame();
    frame();
    ASSERT_EQ(counter->draws, 1);
    EXPECT_EQ(kit::Renderer::pictureBytes(), 640u * 960 * 4);

    struct Case {
        const char* what;
        std::function<void()> change;
        bool redrawn;
    };
    const Case cases[] = {
        { "folded", [this] { screen->setTransform(kit::AffineTransform::identity().scaledBy(0.5f, 1)); }, false },
        { "shaded", [this] { screen->setAlpha(0.6f); }, false },
        { "moved",
            [this] {
                screen->setCenter({ 150, 240 });
            },
            false },
        { "a window redraw", [this] { window->setNeedsDisplay(); }, false },
        { "a label's new text", [this] { label->setText("after"); }, true },
        { "a subview moved",
            [this] {
                counter->setCenter({ 40, 30 });
            },
            true },
        { "a subview faded", [this] { counter->setAlpha(0.5f); }, true },
        { "a subview hidden", [this] { outside->setHidden(true); }, true },
        { "a subview added", [this] { screen->addSubview(View::make<View>(Rect(0, 0, 5, 5))); }, true },
        { "its own colour", [this] { screen->setBackgroundColor(kit::Color::hex(0x202020)); }, true },
        { "a subview's own drawing", [this] { counter->setNeedsDisplay(); }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int before = counter->draws;
        c.change();
        frame();
        EXPECT_EQ(counter->draws, before + (c.redrawn ? 1 : 0));
        frame();
        EXPECT_EQ(counter->draws, before + (c.redrawn ? 1 : 0)) << "and not again after";
    }
}

// The flip's own animation of the screen leaves the picture as it is; an
// animation inside the screen draws it at each step, with what changed.
TEST_F(FlattenedView, AnimationsInsideRedrawItAndTheFlipsOwnDoNot)
{
    frame();
    ASSERT_EQ(counter->draws, 1);
    kit::animate(0.3, 0, {}, [this] {
        screen->setTransform(kit::AffineTransform::identity().scaledBy(0.001f, 1));
        screen->setAlpha(0.55f);
    });
    for (int step = 0; step < 5; ++step) {
        harness.advance(1.0 / 60);
        frame();
    }
    EXPECT_EQ(counter->draws, 1);
    harness.advance(0.3);

    screen->setTransform(kit::AffineTransform::identity());
    screen->setAlpha(1);
    frame();
    int before = counter->draws;
    kit::animate(0.3, 0, {}, [this] { counter->setCenter({ 100, 100 }); });
    for (int step = 0; step < 5; ++step) {
        harness.advance(1.0 / 60);
        frame();
    }
    EXPECT_EQ(counter->draws, before + 5);
    // And the picture shows what changed: the label's new text.
    auto labelRows = [this] {
        std::vector<uint32_t> rows;
        for (int y = 400; y < 480; ++y) {
            for (int x = 40; x < 600; ++x)
                rows.push_back(pixelAt(surface, x, y));
        }
        return rows;
    };
    auto shown = labelRows();
    label->setText("after");
    frame();
    EXPECT_NE(labelRows(), shown);
}

// Seen as one picture of its bounds: what reaches out of them does not show,
// squashed or not; once it is no longer flattened, it does, and the picture goes.
TEST_F(FlattenedView, NothingOutsideItsBoundsShowsAndThePictureGoesWithTheFlattening)
{
    screen->setTransform(kit::AffineTransform::identity().scaledBy(0.5f, 1));
    frame();
    // The square's part right of the screen, squashed about the centre: x 245 to 270 points.
    EXPECT_EQ(pixelAt(surface, 510, 640), 0u) << "the window shows there";
    // Its part inside: x 230 to 240 points.
    EXPECT_EQ(pixelAt(surface, 470, 640), 0xffffffu);

    screen->setFlattening(View::Flattening::Off);
    frame();
    EXPECT_EQ(pixelAt(surface, 510, 640), 0xffffffu);
    EXPECT_EQ(kit::Renderer::pictureBytes(), 0u);
}

}
