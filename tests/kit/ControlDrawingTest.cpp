#include "KitTestSupport.h"
#include "backend/headless/Harness.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Renderer.h"
#include "kit/Window.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

using kit::Rect;

namespace {

// The key window drawn at 1x; pixels as 0xRRGGBB.
class Frame {
public:
    explicit Frame(kit::View& root)
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 320, 480))
    {
        kit::Renderer::render(root, m_surface, 1);
        cairo_surface_flush(m_surface);
    }
    ~Frame() { cairo_surface_destroy(m_surface); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    uint32_t at(int x, int y) const
    {
        auto* row = cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
        return reinterpret_cast<const uint32_t*>(row)[x] & 0xffffff;
    }
    // The box of pixels brighter than mid grey inside `area`.
    Rect inkBox(Rect area) const
    {
        int minX = 1 << 20, minY = 1 << 20, maxX = -1, maxY = -1;
        for (int y = static_cast<int>(area.y()); y < static_cast<int>(area.maxY()); ++y) {
            for (int x = static_cast<int>(area.x()); x < static_cast<int>(area.maxX()); ++x) {
                if (((at(x, y) >> 8) & 0xff) > 0x80) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
            }
        }
        if (maxX < 0)
            return {};
        return { static_cast<float>(minX), static_cast<float>(minY), static_cast<float>(maxX - minX + 1),
            static_cast<float>(maxY - minY + 1) };
    }

private:
    cairo_surface_t* m_surface;
};

void writeSolidPng(const std::string& path, int width, int height, double r, double g, double b)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

class ControlDrawingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(resources.path() + "/images");
        // Tiny pictures (2 x 2 points at 2x) that the views must stretch.
        writeSolidPng(resources.path() + "/images/red@2x.png", 4, 4, 1, 0, 0);
        writeSolidPng(resources.path() + "/images/blue@2x.png", 4, 4, 0, 0, 1);
        window->makeKeyAndVisible();
    }
    TemporaryResources resources;
    backend::Harness harness { resourcesAt(resources.path()) };
    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
};

TEST_F(ControlDrawingTest, ImageViewStretchesItsImageOverItsBounds)
{
    auto* view = window->addSubview(std::make_shared<kit::ImageView>(kit::Image::named("red.png")));
    EXPECT_EQ(view->frame(), (Rect { 0, 0, 2, 2 }));
    view->setFrame({ 10, 20, 100, 40 });
    Frame frame(*window);
    EXPECT_EQ(frame.at(12, 22), 0xff0000u);
    EXPECT_EQ(frame.at(108, 58), 0xff0000u);
    EXPECT_EQ(frame.at(112, 40), 0x000000u);
    EXPECT_EQ(frame.at(50, 62), 0x000000u);
}

TEST_F(ControlDrawingTest, MissingImageDrawsNothing)
{
    auto* view = window->addSubview(std::make_shared<kit::ImageView>(Rect { 0, 0, 100, 100 }));
    view->setImage(kit::Image::named("absent.png"));
    Frame frame(*window);
    EXPECT_EQ(frame.at(50, 50), 0x000000u);
}

TEST_F(ControlDrawingTest, ButtonShowsItsHighlightedBackgroundWhilePressed)
{
    auto* button = window->addSubview(std::make_shared<kit::Button>(Rect { 50, 50, 187, 40 }));
    button->setBackgroundImage(kit::Image::named("red.png"));
    button->setBackgroundImage(kit::Image::named("blue.png"), kit::Button::State::Highlighted);
    EXPECT_EQ(Frame(*window).at(52, 52), 0xff0000u);
    harness.press({ 100, 70 });
    {
        Frame pressed(*window);
        EXPECT_EQ(pressed.at(52, 52), 0x0000ffu);
        EXPECT_EQ(pressed.at(235, 88), 0x0000ffu) << "stretched to the whole button";
    }
    harness.release({ 100, 70 });
    EXPECT_EQ(Frame(*window).at(52, 52), 0xff0000u);
}

TEST_F(ControlDrawingTest, ButtonTitleIsCentredInTheButton)
{
    auto* button = window->addSubview(std::make_shared<kit::Button>(Rect { 40, 100, 240, 60 }));
    button->setTitle("Return to game");
    button->setTitleColor(kit::Color::white());
    Frame frame(*window);
    Rect ink = frame.inkBox(button->frame());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.midX(), button->frame().midX(), 3);
    EXPECT_NEAR(ink.midY(), button->frame().midY(), 4);
    EXPECT_LT(ink.width(), 200) << "the title is text, not a filled button";
}

TEST_F(ControlDrawingTest, LabelDrawsItsTextWithItsAlignmentInsideItsFrame)
{
    auto* label = window->addSubview(std::make_shared<kit::Label>(Rect { 20, 200, 280, 30 }));
    label->setText("1234");
    label->setTextColor(kit::Color::white());
    label->setTextAlignment(kit::TextAlignment::Right);
    Rect right = Frame(*window).inkBox({ 0, 150, 320, 130 });
    ASSERT_FALSE(right.isEmpty());
    EXPECT_GT(right.x(), 160);
    EXPECT_LE(right.maxX(), 300);
    EXPECT_GE(right.y(), 200);
    EXPECT_LE(right.maxY(), 230);

    label->setTextAlignment(kit::TextAlignment::Left);
    Rect left = Frame(*window).inkBox({ 0, 150, 320, 130 });
    EXPECT_LT(left.maxX(), 160);
    EXPECT_GE(left.x(), 20);
}

}
