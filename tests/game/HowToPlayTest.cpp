#include "app/AppClasses.h"
#include "app/ApplicationStorage.h"
#include "app/BrelvinAppDelegate.h"
#include "app/HowToPlayViewController.h"
#include "app/MainViewController.h"
#include "backend/headless/Harness.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/Paths.h"
#include "kit/Renderer.h"
#include "kit/RunLoop.h"
#include "kit/ScrollView.h"
#include "kit/Window.h"
#include "network/GameNetworkClient.h"
#include "tests/support/ApplicationStorageTestApi.h"
#include "tests/support/GameNetworkTestApi.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class RecordingDelegate : public HowToPlayViewControllerDelegate {
public:
    void howToPlayViewControllerDidFinish(HowToPlayViewController* controller) override
    {
        finished.push_back(controller);
    }
    std::vector<HowToPlayViewController*> finished;
};

void writePicture(const fs::path& path, int width, int height)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.2, 0.5, 0.7);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

// A resource folder with the real "HowToPlayView" and a picture of a chosen
// size (none for 0 x 0).
class PictureFolder {
public:
    PictureFolder(int width, int height)
    {
        m_root = fs::temp_directory_path() / ("quillix-howto-" + std::to_string(::getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "images");
        fs::create_directories(m_root / "interface");
        fs::copy_file(kit::Paths::resourceDirectory() + "/interface/HowToPlayView.json",
            m_root / "interface" / "HowToPlayView.json");
        if (width > 0 && height > 0) {
            writePicture(m_root / "images" / "howtoplay.png", width, height);
            writePicture(m_root / "images" / "howtoplay@2x.png", width * 2, height * 2);
        }
        kit::Paths::setResourceDirectory(m_root.string());
        kit::Image::clearCache();
    }
    ~PictureFolder()
    {
        kit::Paths::setResourceDirectory("");
        kit::Image::clearCache();
        fs::remove_all(m_root);
    }

private:
    fs::path m_root;
};

}

TEST(HowToPlayScreen, ContentIs320WideAndAsTallAsThePicture)
{
    struct Case {
        int width, height;
    };
    // Wider than the screen, exactly as wide and tall, shorter than the scroll view, very tall.
    const Case cases[] = { { 400, 900 }, { 320, 2000 }, { 200, 120 }, { 320, 100 } };
    backend::Harness harness;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        PictureFolder folder(c.width, c.height);
        auto screen = std::make_shared<HowToPlayViewController>("HowToPlayView");
        ASSERT_NE(screen->view(), nullptr);
        kit::ScrollView* scrollView = screen->scrollView().get();
        ASSERT_NE(scrollView, nullptr);

        auto w = static_cast<float>(c.width);
        auto h = static_cast<float>(c.height);
        EXPECT_EQ(scrollView->contentSize(), (kit::Size { 320, h }));
        ASSERT_EQ(scrollView->subviews().size(), 1u);
        auto* picture = dynamic_cast<kit::ImageView*>(scrollView->subviews()[0].get());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->frame(), kit::Rect(0, 0, w, h));
        EXPECT_EQ(picture->image(), kit::Image::named("howtoplay.png"));
        // Never sideways, and down only as far as the picture's bottom edge.
        kit::Point most = scrollView->maximumContentOffset();
        EXPECT_EQ(most.x, 0);
        EXPECT_EQ(most.y, std::max(0.0f, h - scrollView->bounds().height()));
    }
}

TEST(HowToPlayScreen, AMissingPictureLeavesAnEmptyScreenThatStillCloses)
{
    backend::Harness harness;
    PictureFolder folder(0, 0);
    auto screen = std::make_shared<HowToPlayViewController>();
    RecordingDelegate delegate;
    screen->setDelegate(&delegate);
    ASSERT_NE(screen->view(), nullptr);
    ASSERT_NE(screen->scrollView(), nullptr);
    EXPECT_EQ(screen->scrollView()->contentSize(), (kit::Size { 320, 0 }));
    EXPECT_EQ(screen->scrollView()->maximumContentOffset(), (kit::Point { 0, 0 }));
    screen->done(nullptr);
    EXPECT_EQ(delegate.finished.size(), 1u);
}

TEST(HowToPlayScreen, DoneOnlyTellsTheDelegateOncePerPress)
{
    backend::Harness harness;
    auto screen = std::make_shared<HowToPlayViewController>();
    screen->view();
    // No delegate: nothing happens and nothing breaks.
    screen->done(nullptr);

    RecordingDelegate delegate;
    screen->setDelegate(&delegate);
    kit::Action done = screen->actionNamed("done:");
    ASSERT_TRUE(done);
    done(nullptr);
    done(nullptr);
    EXPECT_EQ(delegate.finished, (std::vector<HowToPlayViewController*> { screen.get(), screen.get() }));
    EXPECT_TRUE(harness.platform().sounds().empty());
    EXPECT_EQ(screen->parentViewController(), nullptr);
}

namespace {

class HowToPlayFromMenuTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerAppClasses();
        ApplicationStorageTestApi::reset();
        GameNetworkTestApi::shutdown();
        ASSERT_TRUE(harness.launch());
        menu = BrelvinAppDelegate::shared()->mainViewController().get();
        harness.advance(0.1);
        harness.platform().clearRecords();
    }
    void TearDown() override
    {
        GameNetworkTestApi::shutdown();
        ApplicationStorageTestApi::reset();
    }

    HowToPlayViewController* open()
    {
        EXPECT_TRUE(harness.tap(harness.buttonTitled("How to play")));
        auto* screen = dynamic_cast<HowToPlayViewController*>(menu->modalViewController());
        harness.advance(1.0);
        return screen;
    }
    std::vector<std::string> sounds() const { return harness.soundNames(); }

    backend::Harness harness;
    MainViewController* menu { nullptr };
};

}

TEST_F(HowToPlayFromMenuTest, OpensScrollsToTheBottomOfThePictureAndCloses)
{
    HowToPlayViewController* screen = open();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(sounds(), std::vector<std::string> { "click" });
    EXPECT_EQ(screen->delegate(), menu);
    EXPECT_EQ(screen->modalTransitionStyle(), kit::ModalTransitionStyle::FlipHorizontal);

    kit::ScrollView* scrollView = screen->scrollView().get();
    ASSERT_NE(scrollView, nullptr);
    float pictureHeight = kit::Image::named("howtoplay.png")->size().height;
    ASSERT_GT(pictureHeight, scrollView->bounds().height()) << "the real picture is taller than the screen";
    EXPECT_EQ(scrollView->contentOffset().y, 0);
    harness.snapshot("howtoplay_top");

    // Far more than the picture: the view stops at its bottom edge.
    kit::Point middle { 160, 200 };
    for (int i = 0; i < 40; ++i)
        harness.scroll(middle, 400);
    harness.advance(0.5);
    float bottom = pictureHeight - scrollView->bounds().height();
    EXPECT_EQ(scrollView->contentOffset().y, bottom);
    EXPECT_EQ(scrollView->contentOffset().x, 0);
    harness.scroll(middle, 400);
    EXPECT_EQ(scrollView->contentOffset().y, bottom);
    harness.snapshot("howtoplay_bottom");

    // Dragging up past the top stops at the top.
    harness.press({ 160, 100 });
    harness.move({ 160, 300 });
    harness.move({ 160, 470 });
    harness.release({ 160, 470 });
    EXPECT_LT(scrollView->contentOffset().y, bottom);
    EXPECT_GE(scrollView->contentOffset().y, 0);

    ASSERT_TRUE(harness.tap(harness.buttonTitled("Done")));
    EXPECT_EQ(sounds(), std::vector<std::string> { "click" }) << "done plays nothing";
    harness.advance(1.0);
    EXPECT_EQ(menu->modalViewController(), nullptr);
    EXPECT_NE(harness.buttonTitled("New game"), nullptr);
}

TEST_F(HowToPlayFromMenuTest, EachOpeningIsANewScreenAtTheTop)
{
    HowToPlayViewController* first = open();
    ASSERT_NE(first, nullptr);
    std::weak_ptr<kit::Object> firstAlive = first->weakSelf();
    harness.scroll({ 160, 200 }, 300);
    ASSERT_GT(first->scrollView()->contentOffset().y, 0);
    ASSERT_TRUE(harness.tap(harness.buttonTitled("Done")));
    harness.advance(1.0);
    EXPECT_TRUE(firstAlive.expired()) << "the dismissal ends the screen";

    HowToPlayViewController* second = open();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->scrollView()->contentOffset().y, 0);
    EXPECT_EQ(sounds(), (std::vector<std::string> { "click", "click" }));
}

namespace {

// The screen with the real picture, which comes in strips, drawn at 2x.
class HowToPlayPictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        screen = std::make_shared<HowToPlayViewController>();
        ASSERT_NE(screen->view(), nullptr);
        scrollView = screen->scrollView().get();
        ASSERT_NE(scrollView, nullptr);
        ASSERT_EQ(scrollView->subviews().size(), 1u);
        picture = kit::Image::named("howtoplay.png");
        ASSERT_GT(picture->strips().size(), 2u) << "the build cuts the picture into strips";
    }

    // The screen drawn at 2x as the window draws it.
    std::vector<uint32_t> draw()
    {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 640, 960);
        kit::Renderer::render(*screen->view(), surface, 2);
        cairo_surface_flush(surface);
        std::vector<uint32_t> pixels(640 * 960);
        for (int y = 0; y < 960; ++y) {
            const auto* row = reinterpret_cast<const uint32_t*>(
                cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface));
            std::copy(row, row + 640, pixels.begin() + y * 640);
        }
        cairo_surface_destroy(surface);
        return pixels;
    }

    // The strips whose part of the picture lies (partly) in the visible area.
    std::vector<bool> visibleStrips() const
    {
        float top = scrollView->contentOffset().y;
        float bottom = top + scrollView->bounds().height();
        std::vector<bool> visible;
        for (const auto& strip : picture->strips())
            visible.push_back(strip.frame.maxY() > top && strip.frame.y() < bottom);
        return visible;
    }
    std::vector<bool> decodedStrips() const
    {
        std::vector<bool> decoded;
        for (const auto& strip : picture->strips())
            decoded.push_back(strip.image->isDecoded());
        return decoded;
    }

    backend::Harness harness;
    std::shared_ptr<HowToPlayViewController> screen;
    kit::ScrollView* scrollView { nullptr };
    std::shared_ptr<kit::Image> picture;
};

}

TEST_F(HowToPlayPictureTest, InStripsItLooksExactlyAsTheWholePictureAtEveryOffset)
{
    // The whole picture, decoded from its own file, in a plain image view.
    auto whole = std::make_shared<kit::Image>("whole",
        cairo_image_surface_create_from_png((kit::Paths::resourceDirectory() + "/images/howtoplay@2x.png").c_str()), 2);
    ASSERT_FALSE(whole->isEmpty());
    ASSERT_EQ(whole->size(), picture->size());
    std::shared_ptr<kit::View> stripped = scrollView->subviews()[0];
    auto plain = kit::View::make<kit::ImageView>(stripped->frame());
    plain->setImage(whole);

    float bottom = scrollView->maximumContentOffset().y;
    // Whole points, half and quarter pixels (a letterboxed window drags by
    // fractions), the seams between strips and the very end.
    for (float offset : { 0.0f, 37.0f, 63.75f, 64.0f, 64.25f, 500.5f, 1000.125f, bottom - 0.25f, bottom }) {
        SCOPED_TRACE(testing::Message() << "offset " << offset);
        scrollView->setContentOffset({ 0, offset });
        std::vector<uint32_t> inStrips = draw();
        stripped->removeFromSuperview();
        scrollView->addSubview(plain);
        std::vector<uint32_t> expected = draw();
        plain->removeFromSuperview();
        scrollView->addSubview(stripped);
        size_t differing = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            differing += inStrips[i] != expected[i];
        EXPECT_EQ(differing, 0u);
    }
    EXPECT_FALSE(picture->isDecoded()) << "the whole picture is never decoded for the screen";
}

TEST_F(HowToPlayPictureTest, OnlyTheStripsOnScreenHoldTheirPixels)
{
    auto window = kit::View::make<kit::Window>(kit::Rect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    window->addSubview(screen->viewShared());
    auto& loop = kit::RunLoop::main();
    float bottom = scrollView->maximumContentOffset().y;
    for (float offset = 0;; offset = std::min(bottom, offset + 40)) {
        SCOPED_TRACE(testing::Message() << "offset " << offset);
        scrollView->setContentOffset({ 0, offset });
        loop.renderFrame();
        EXPECT_EQ(decodedStrips(), visibleStrips());
        if (offset == bottom)
            break;
    }
    // Back up to the top in one go: what was at the bottom goes.
    scrollView->setContentOffset({ 0, 0 });
    loop.renderFrame();
    EXPECT_EQ(decodedStrips(), visibleStrips());
    // Gone from the screen: nothing of the picture stays decoded.
    screen->view()->removeFromSuperview();
    loop.renderFrame();
    EXPECT_EQ(decodedStrips(), std::vector<bool>(picture->strips().size(), false));
    EXPECT_FALSE(picture->isDecoded());
}
