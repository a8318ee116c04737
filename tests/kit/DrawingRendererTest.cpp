#include "kit/GraphicsContext.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/Renderer.h"
#include "kit/View.h"

#include <cairo.h>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>
#include <vector>

using kit::Color;
using kit::Rect;
using kit::View;

namespace {

constexpr Color red = Color::rgba(1, 0, 0);
constexpr Color green = Color::rgba(0, 1, 0);
constexpr Color blue = Color::rgba(0, 0, 1);

// A view that draws through a callable, to test what drawRect sees.
class CustomView : public View {
public:
    using View::View;
    std::function<void(kit::GraphicsContext&, const Rect&)> draw;
    void drawRect(kit::GraphicsContext& context, const Rect& rect) override
    {
        if (draw)
            draw(context, rect);
    }
};

std::shared_ptr<View> colouredView(const Rect& frame, Color colour)
{
    auto view = std::make_shared<View>(frame);
    view->setBackgroundColor(colour);
    return view;
}

void syncTree(View& view)
{
    view.syncPresentationToModel();
    for (auto& child : view.subviews())
        syncTree(*child);
}

// Renders a tree into a 100 x 100-point surface at a scale and reads it back.
class Frame {
public:
    explicit Frame(View& root, float scale = 1, float offsetX = 0)
        : m_scale(scale)
        , m_surface(cairo_image_surface_create(
              CAIRO_FORMAT_ARGB32, static_cast<int>(100 * scale), static_cast<int>(100 * scale)))
    {
        syncTree(root);
        kit::Renderer::render(root, m_surface, scale, offsetX);
    }
    ~Frame() { cairo_surface_destroy(m_surface); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // 0xRRGGBB at a pixel.
    uint32_t at(int x, int y) const
    {
        auto* row = cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
        return reinterpret_cast<uint32_t*>(row)[x] & 0xffffff;
    }
    std::vector<uint32_t> pixels() const
    {
        cairo_surface_flush(m_surface);
        std::vector<uint32_t> out;
        for (int y = 0; y < cairo_image_surface_get_height(m_surface); ++y) {
            auto* row = reinterpret_cast<const uint32_t*>(
                cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface));
            out.insert(out.end(), row, row + cairo_image_surface_get_width(m_surface));
        }
        return out;
    }
    uint32_t alpha(int x, int y) const
    {
        auto* row = cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
        return reinterpret_cast<uint32_t*>(row)[x] >> 24;
    }

private:
    float m_scale;
    cairo_surface_t* m_surface;
};

TEST(DrawingRenderer, FillsBackgroundsWhereTheFramesAreAndPaintsTheScreenBlack)
{
    auto root = colouredView(Rect(0, 0, 100, 100), Color::clear());
    auto* parent = root->addSubview(colouredView(Rect(10, 10, 50, 50), red));
    parent->addSubview(colouredView(Rect(20, 20, 10, 10), green));
    Frame frame(*root);
    EXPECT_EQ(frame.at(5, 5), 0x000000u);
    EXPECT_EQ(frame.alpha(5, 5), 255u);
    EXPECT_EQ(frame.at(15, 15), 0xff0000u);
    // The child's frame is in its parent's coordinates: 10 + 20.
    EXPECT_EQ(frame.at(35, 35), 0x00ff00u);
    EXPECT_EQ(frame.at(45, 45), 0xff0000u);
    EXPECT_EQ(frame.at(65, 65), 0x000000u);
}

TEST(DrawingRenderer, SubviewsDrawInOrderLastOnTop)
{
    auto root = colouredView(Rect(0, 0, 100, 100), Color::clear());
    root->addSubview(colouredView(Rect(0, 0, 60, 60), red));
    auto* top = root->addSubview(colouredView(Rect(40, 40, 60, 60), blue));
    EXPECT_EQ(Frame(*root).at(50, 50), 0x0000ffu);
    root->sendSubviewToBack(top);
    EXPECT_EQ(Frame(*root).at(50, 50), 0xff0000u);
}

TEST(DrawingRenderer, HiddenViewsAndTheirSubviewsAreSkipped)
{
    auto root = colouredView(Rect(0, 0, 100, 100), Color::clear());
    auto* hidden = root->addSubview(colouredView(Rect(0, 0, 50, 50), red));
    hidden->addSubview(colouredView(Rect(10, 10, 10, 10), green));
    hidden->setHidden(true);
    auto* invisible = root->addSubview(colouredView(Rect(50, 50, 50, 50), blue));
    invisible->setAlpha(0);
    Frame frame(*root);
    EXPECT_EQ(frame.at(5, 5), 0x000000u);
    EXPECT_EQ(frame.at(15, 15), 0x000000u);
    EXPECT_EQ(frame.at(75, 75), 0x000000u);
}

TEST(DrawingRenderer, ATranslucentViewIsDrawnAsOneGroup)
{
    // Two overlapping opaque children of a half-transparent parent over white:
    // where they overlap only the top one shows, at half strength, as it
    // would from a layer; drawing each at half alpha would mix in the red.
    auto root = colouredView(Rect(0, 0, 100, 100), Color::white());
    auto group = std::make_shared<View>(Rect(0, 0, 100, 100));
    group->addSubview(colouredView(Rect(0, 0, 60, 100), red));
    group->addSubview(colouredView(Rect(40, 0, 60, 100), blue));
    group->setAlpha(0.5f);
    root->addSubview(group);
    Frame frame(*root);
    auto near = [](uint32_t colour, uint32_t expected) {
        for (int shift : { 16, 8, 0 }) {
            int a = static_cast<int>((colour >> shift) & 0xff), b = static_cast<int>((expected >> shift) & 0xff);
            if (std::abs(a - b) > 2)
                return false;
        }
        return true;
    };
    EXPECT_PRED2(near, frame.at(20, 50), 0xff8080u);
    EXPECT_PRED2(near, frame.at(50, 50), 0x8080ffu);
    EXPECT_PRED2(near, frame.at(80, 50), 0x8080ffu);
}

TEST(DrawingRenderer, NestedTranslucentViewsMultiplyTheirAlphas)
{
    auto root = colouredView(Rect(0, 0, 100, 100), Color::clear());
    auto* outer = root->addSubview(colouredView(Rect(0, 0, 100, 100), Color::clear()));
    outer->setAlpha(0.5f);
    auto* inner = outer->addSubview(colouredView(Rect(0, 0, 50, 100), Color::white()));
    inner->setAlpha(0.5f);
    // An opaque background filling its layer, beside the inner one.
    outer->addSubview(colouredView(Rect(50, 0, 50, 100), Color::white()));
    Frame frame(*root);
    EXPECT_NEAR(static_cast<int>(frame.at(25, 50) & 0xff), 64, 2);
    EXPECT_NEAR(static_cast<int>(frame.at(75, 50) & 0xff), 128, 2);
}

TEST(DrawingRenderer, TranslucentLayersStartCleanEveryFrame)
{
    // Layers are reused between frames: a smaller layer must not show what a
    // larger one held before.
    auto first = colouredView(Rect(0, 0, 100, 100), Color::clear());
    auto* cover = first->addSubview(colouredView(Rect(0, 0, 100, 100), red));
    cover->setAlpha(0.5f);
    {
        Frame drawn(*first);
    }

    auto second = colouredView(Rect(0, 0, 100, 100), Color::clear());
    auto* small = second->addSubview(colouredView(Rect(0, 0, 50, 50), Color::clear()));
    small->setAlpha(0.5f);
    small->addSubview(colouredView(Rect(0, 0, 20, 20), blue));
    Frame frame(*second);
    EXPECT_EQ(frame.at(30, 30), 0x000000u);
    EXPECT_EQ(frame.at(70, 70), 0x000000u);
    EXPECT_NEAR(static_cast<int>(frame.at(10, 10) & 0xff), 128, 2);
    EXPECT_EQ(frame.at(10, 10) >> 8, 0u);
}

TEST(DrawingRenderer, ATranslucentViewInsideAClippingViewIsClipped)
{
    auto root = colouredView(Rect(0, 0, 100, 100), Color::clear());
    auto* clipper = root->addSubview(colouredView(Rect(0, 0, 50, 50), Color::clear()));
    clipper->setClipsToBounds(true);
    auto* faded = clipper->addSubview(colouredView(Rect(0, 0, 100, 100), Color::white()));
    faded->setAlpha(0.5f);
    Frame frame(*root);
    EXPECT_NEAR(static_cast<int>(frame.at(25, 25) & 0xff), 128, 2);
    EXPECT_EQ(frame.at(75, 75), 0x000000u);
    EXPECT_EQ(frame.at(75, 25), 0x000000u);
}

TEST(DrawingRenderer, TransformsApplyAboutTheCentre)
{
    auto root = colouredView(Rect(0, 0, 100, 100), Color::clear());
    auto* moved = root->addSubview(colouredView(Rect(0, 0, 20, 20), red));
    moved->setTransform(kit::AffineTransform::translation(30, 40));
    auto* grown = root->addSubview(colouredView(Rect(70, 70, 10, 10), green));
    grown->setTransform(kit::AffineTransform::scale(2, 2));
    Frame frame(*root);
    EXPECT_EQ(frame.at(10, 10), 0x000000u);
    EXPECT_EQ(frame.at(40, 50), 0xff0000u);
    // Centred on (75, 75), twice as large: 65 to 85.
    EXPECT_EQ(frame.at(66, 66), 0x00ff00u);
    EXPECT_EQ(frame.at(84, 84), 0x00ff00u);
    EXPECT_EQ(frame.at(64, 75), 0x000000u);
}

TEST(DrawingRenderer, TheBoundsOriginShiftsSubviewsAndClippingIsOnlyOnRequest)
{
    auto root = colouredView(Rect(0, 0, 100, 100), Color::clear());
    auto* scroller = root->addSubview(colouredView(Rect(0, 0, 50, 50), Color::clear()));
    scroller->addSubview(colouredView(Rect(0, 40, 50, 60), green));
    // Scrolled down by 30: the child covers 40 - 30 = 10 to 70.
    scroller->setBounds(Rect(0, 30, 50, 50));
    {
        Frame frame(*root);
        EXPECT_EQ(frame.at(25, 5), 0x000000u);
        EXPECT_EQ(frame.at(25, 15), 0x00ff00u);
        // Not clipped: the child shows below the scroller too.
        EXPECT_EQ(frame.at(25, 45), 0x00ff00u);
        EXPECT_EQ(frame.at(25, 55), 0x00ff00u);
    }
    scroller->setClipsToBounds(true);
    Frame clipped(*root);
    EXPECT_EQ(clipped.at(25, 45), 0x00ff00u);
    EXPECT_EQ(clipped.at(25, 55), 0x000000u);
}

TEST(DrawingRenderer, DrawRectDrawsInBoundsOverTheBackgroundAndClearsOnlyItself)
{
    // The dial: a ring drawn behind, a view that clears its rect and fills a
    // wedge; clearing must not punch through the ring or its own background.
    auto root = colouredView(Rect(0, 0, 100, 100), Color::clear());
    root->addSubview(colouredView(Rect(0, 0, 100, 100), blue));
    auto dial = std::make_shared<CustomView>(Rect(20, 20, 60, 60));
    dial->setBackgroundColor(Color::clear());
    Rect seen;
    dial->draw = [&seen](kit::GraphicsContext& context, const Rect& rect) {
        seen = rect;
        context.clearRect(rect);
        context.setFillColor(red);
        context.fillRect(Rect(0, 0, 30, 60));
    };
    root->addSubview(dial);
    Frame frame(*root);
    EXPECT_EQ(seen, Rect(0, 0, 60, 60));
    EXPECT_EQ(frame.at(30, 50), 0xff0000u);
    EXPECT_EQ(frame.at(70, 50), 0x0000ffu);
}

TEST(DrawingRenderer, ScaleAndOffsetApplyToTheWholeScreen)
{
    auto root = colouredView(Rect(0, 0, 100, 100), Color::clear());
    root->addSubview(colouredView(Rect(10, 10, 10, 10), red));
    {
        Frame frame(*root, 2);
        EXPECT_EQ(frame.at(19, 19), 0x000000u);
        EXPECT_EQ(frame.at(20, 20), 0xff0000u);
        EXPECT_EQ(frame.at(39, 39), 0xff0000u);
        EXPECT_EQ(frame.at(40, 40), 0x000000u);
    }
    // The vibration's shake moves everything sideways.
    Frame shaken(*root, 1, 5);
    EXPECT_EQ(shaken.at(12, 15), 0x000000u);
    EXPECT_EQ(shaken.at(16, 15), 0xff0000u);
    EXPECT_EQ(shaken.at(24, 15), 0xff0000u);
}

TEST(DrawingRenderer, WritesPNGsOfTheScreenAtItsScale)
{
    auto root = colouredView(Rect(0, 0, 320, 480), red);
    std::string path
        = (std::filesystem::temp_directory_path() / ("quillix-frame-" + std::to_string(getpid()) + ".png")).string();
    ASSERT_TRUE(kit::Renderer::writePNG(*root, path.c_str(), 2));
    cairo_surface_t* written = cairo_image_surface_create_from_png(path.c_str());
    EXPECT_EQ(cairo_image_surface_get_width(written), 640);
    EXPECT_EQ(cairo_image_surface_get_height(written), 960);
    cairo_surface_destroy(written);
    std::filesystem::remove(path);
    EXPECT_FALSE(kit::Renderer::writePNG(*root, "/nonexistent-folder/frame.png", 2));
}

// A view that a later sibling paints over opaquely, all of it, is not drawn
// (its pictures can then go), and the screen is the same without it. Only
// what surely covers it counts: an opaque picture or background colour at
// full alpha, moved or scaled but not turned, not cut short by a clipping
// parent, and above it, not beneath.
TEST(DrawingRenderer, AViewCoveredOpaquelyByALaterOneIsNotDrawn)
{
    auto picture = [](cairo_format_t format) {
        cairo_surface_t* surface = cairo_image_surface_create(format, 40, 40);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgba(cr, 0.1, 0.5, 0.9, 0.8);
        cairo_paint(cr);
        cairo_destroy(cr);
        return std::make_shared<kit::Image>("picture", surface, 2);
    };
    auto opaque = picture(CAIRO_FORMAT_RGB24);
    auto seeThrough = picture(CAIRO_FORMAT_ARGB32);
    struct Case {
        const char* what;
        std::function<void(View& root)> addCover;
        bool drawn;
    };
    auto imageView = [](const Rect& frame, const std::shared_ptr<kit::Image>& image) {
        auto view = std::make_shared<kit::ImageView>(frame);
        view->setImage(image);
        return view;
    };
    const Case cases[] = {
        { "an opaque picture over all of it",
            [&](View& root) { root.addSubview(imageView(Rect(0, 0, 100, 100), opaque)); }, false },
        { "an opaque colour over all of it",
            [&](View& root) { root.addSubview(colouredView(Rect(5, 5, 60, 60), blue)); }, false },
        { "deep inside a later view, moved and scaled",
            [&](View& root) {
                auto* holder = root.addSubview(std::make_shared<View>(Rect(0, 0, 50, 50)));
                holder->setTransform(kit::AffineTransform::identity().scaledBy(2, 2));
                holder->addSubview(imageView(Rect(0, 0, 50, 50), opaque));
            },
            false },
        { "a picture with an alpha channel",
            [&](View& root) { root.addSubview(imageView(Rect(0, 0, 100, 100), seeThrough)); }, true },
        { "an opaque picture at 0.99",
            [&](View& root) { root.addSubview(imageView(Rect(0, 0, 100, 100), opaque))->setAlpha(0.99f); }, true },
        { "a translucent colour",
            [&](View& root) { root.addSubview(colouredView(Rect(0, 0, 100, 100), Color::rgba(0, 0, 1, 0.9f))); },
            true },
        { "over part of it", [&](View& root) { root.addSubview(imageView(Rect(30, 0, 70, 100), opaque)); }, true },
        { "cut short by a clipping parent",
            [&](View& root) {
                auto* holder = root.addSubview(std::make_shared<View>(Rect(0, 0, 40, 100)));
                holder->setClipsToBounds(true);
                holder->addSubview(imageView(Rect(0, 0, 100, 100), opaque));
            },
            true },
        { "turned",
            [&](View& root) {
                root.addSubview(imageView(Rect(0, 0, 100, 100), opaque))
                    ->setTransform(kit::AffineTransform { 0, 1, -1, 0, 0, 0 });
            },
            true },
        { "hidden", [&](View& root) { root.addSubview(imageView(Rect(0, 0, 100, 100), opaque))->setHidden(true); },
            true },
        { "beneath it", [&](View& root) { root.insertSubview(imageView(Rect(0, 0, 100, 100), opaque), 0); }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool drawn = false;
        auto build = [&](bool withCovered) {
            auto root = colouredView(Rect(0, 0, 100, 100), green);
            // Squashed as in a flip: what covers what is decided in the parent's space.
            auto* screen = root->addSubview(colouredView(Rect(0, 0, 100, 100), Color::clear()));
            screen->setTransform(kit::AffineTransform::identity().scaledBy(0.7f, 1));
            auto covered = std::make_shared<CustomView>(Rect(10, 10, 50, 50));
            covered->setBackgroundColor(red);
            covered->draw = [&drawn](kit::GraphicsContext&, const Rect&) { drawn = true; };
            covered->addSubview(colouredView(Rect(20, 20, 10, 10), Color::white()));
            covered->setHidden(!withCovered);
            screen->addSubview(covered);
            c.addCover(*screen);
            return root;
        };
        auto without = build(false);
        std::vector<uint32_t> expected = Frame(*without, 2).pixels();
        auto with = build(true);
        Frame frame(*with, 2);
        EXPECT_EQ(drawn, c.drawn);
        if (!c.drawn) {
            EXPECT_EQ(frame.pixels(), expected) << "the same screen without it";
        }
    }
}

}
