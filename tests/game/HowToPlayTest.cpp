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
#include "kit/ScrollView.h"
#include "network/GameNetworkClient.h"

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
        ApplicationStorage::sharedStorage()->resetForTesting();
        GameNetworkClient::shutdownForTesting();
        ASSERT_TRUE(harness.launch());
        menu = BrelvinAppDelegate::shared()->mainViewController().get();
        harness.advance(0.1);
        harness.platform().clearRecords();
    }
    void TearDown() override
    {
        GameNetworkClient::shutdownForTesting();
        ApplicationStorage::sharedStorage()->resetForTesting();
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
