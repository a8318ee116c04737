#include "backend/headless/Harness.h"
#include "KitTestSupport.h"
#include "kit/Label.h"
#include "kit/Log.h"
#include "kit/Paths.h"
#include "kit/RunLoop.h"
#include "kit/Screen.h"
#include "kit/SystemSound.h"
#include "kit/Timer.h"
#include "kit/Window.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

TEST(HarnessTest, SnapshotWritesAPictureOfTheKeyWindowAtTheBackingScale)
{
    backend::Harness harness;
    auto window = std::make_shared<kit::Window>();
    auto* panel = window->addSubview(std::make_shared<kit::View>(kit::Rect { 0, 0, 160, 480 }));
    panel->setBackgroundColor(kit::Color::rgba(1, 0, 0, 1));
    window->makeKeyAndVisible();
    std::string path = harness.snapshot("kit-harness-half-red");
    ASSERT_FALSE(path.empty());
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 640);
    EXPECT_EQ(cairo_image_surface_get_height(png), 960);
    cairo_surface_flush(png);
    auto pixel = [&](int x, int y) {
        auto* row = cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png);
        return reinterpret_cast<uint32_t*>(row)[x] & 0xffffff;
    };
    EXPECT_EQ(pixel(100, 500), 0xff0000u);
    EXPECT_EQ(pixel(500, 500), 0x000000u) << "the window is black behind the panel";
    cairo_surface_destroy(png);
}

TEST(HarnessTest, AReferenceComparisonAllowsItsToleranceAndMarksWhatDiffers)
{
    TemporaryResources folder;
    backend::Harness harness;
    auto window = std::make_shared<kit::Window>();
    auto* panel = window->addSubview(std::make_shared<kit::View>(kit::Rect { 0, 0, 160, 480 }));
    panel->setBackgroundColor(kit::Color::rgba(1, 0, 0, 1));
    window->makeKeyAndVisible();
    std::string reference = folder.path() + "/half-red.png";
    ASSERT_TRUE(harness.writeReference(reference));
    EXPECT_TRUE(harness.compareWithReference("kit-compare", reference, 4).matches);

    // Three levels of red less: within a tolerance of 4, not of 2.
    panel->setBackgroundColor(kit::Color::rgba(252.0f / 255.0f, 0, 0, 1));
    EXPECT_TRUE(harness.compareWithReference("kit-compare", reference, 4).matches);
    auto close = harness.compareWithReference("kit-compare", reference, 2);
    EXPECT_FALSE(close.matches);
    EXPECT_NE(close.message.find("307200 of 614400 pixels differ"), std::string::npos) << close.message;

    // One point wider: a column of two pixels at 2x, marked red in the
    // difference image beside the picture; the rest a pale copy.
    panel->setBackgroundColor(kit::Color::rgba(1, 0, 0, 1));
    panel->setFrame(kit::Rect { 0, 0, 161, 480 });
    auto wider = harness.compareWithReference("kit-compare", reference, 4);
    EXPECT_FALSE(wider.matches);
    EXPECT_NE(wider.message.find("1920 of 614400 pixels differ"), std::string::npos) << wider.message;
    EXPECT_NE(wider.message.find("first at pixel 320, 0"), std::string::npos) << wider.message;
    std::string differences = backend::Harness::snapshotDirectory() + "/kit-compare.diff.png";
    cairo_surface_t* png = cairo_image_surface_create_from_png(differences.c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << differences;
    cairo_surface_flush(png);
    auto pixel = [&](int x, int y) {
        auto* row = cairo_image_surface_get_data(png) + y * cairo_image_surface_get_stride(png);
        return reinterpret_cast<uint32_t*>(row)[x] & 0xffffff;
    };
    EXPECT_EQ(pixel(320, 10), 0xff0000u);
    EXPECT_EQ(pixel(321, 500), 0xff0000u);
    EXPECT_EQ(pixel(319, 10), 0xffc0c0u) << "red, faded";
    EXPECT_EQ(pixel(322, 10), 0xc0c0c0u) << "black, faded";
    cairo_surface_destroy(png);

    // A match takes the old difference image away.
    panel->setFrame(kit::Rect { 0, 0, 160, 480 });
    EXPECT_TRUE(harness.compareWithReference("kit-compare", reference, 4).matches);
    EXPECT_FALSE(std::filesystem::exists(differences));

    // A region in points; a picture of another size, or none, never matches.
    std::string corner = folder.path() + "/corner.png";
    ASSERT_TRUE(harness.writeReference(corner, kit::Rect { 150, 0, 20, 10 }));
    EXPECT_TRUE(harness.compareWithReference("kit-corner", corner, 0, kit::Rect { 150, 0, 20, 10 }).matches);
    panel->setFrame(kit::Rect { 0, 0, 165, 480 });
    EXPECT_FALSE(harness.compareWithReference("kit-corner", corner, 4, kit::Rect { 150, 0, 20, 10 }).matches);
    auto size = harness.compareWithReference("kit-corner", reference, 4, kit::Rect { 150, 0, 20, 10 });
    EXPECT_FALSE(size.matches);
    EXPECT_NE(size.message.find("40 x 20 pixels, the reference 640 x 960"), std::string::npos) << size.message;
    auto missing = harness.compareWithReference("kit-corner", folder.path() + "/none.png", 4);
    EXPECT_FALSE(missing.matches);
    EXPECT_NE(missing.message.find("no reference picture"), std::string::npos) << missing.message;
}

TEST(HarnessTest, SnapshotWithoutAWindowWritesNothing)
{
    backend::Harness harness;
    EXPECT_EQ(harness.snapshot("kit-no-window"), "");
}

TEST(HarnessTest, RecordsSoundsWithTheirTimeAndWhetherTheFileExistsAndVibrations)
{
    TemporaryResources resources;
    resources.write("click.wav", "RIFF");
    backend::Harness harness;
    harness.advance(1.5);
    kit::SystemSound::playFile(resources.path() + "/click.wav");
    kit::SystemSound::playFile(resources.path() + "/missing.wav");
    kit::SystemSound::vibrate();
    const auto& sounds = harness.platform().sounds();
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].name, "click");
    EXPECT_EQ(sounds[0].time, 1.5);
    EXPECT_TRUE(sounds[0].fileExists);
    EXPECT_FALSE(sounds[1].fileExists);
    EXPECT_EQ(harness.soundNames(), (std::vector<std::string> { "click", "missing" }));
    EXPECT_EQ(harness.platform().vibrations(), 1);
}

TEST(HarnessTest, WithoutAPlatformSoundsAndVibrationsDoNothingAndTheScreenIsTwoX)
{
    ASSERT_EQ(kit::RunLoop::main().platform(), nullptr);
    kit::SystemSound::playFile("/nowhere/click.wav");
    kit::SystemSound::vibrate();
    EXPECT_EQ(kit::Screen::scale(), 2);
    EXPECT_EQ(kit::Screen::bounds(), (kit::Rect { 0, 0, 320, 480 }));
}

TEST(HarnessTest, ScreenScaleComesFromThePlatform)
{
    backend::Harness::Options options;
    options.scale = 1;
    backend::Harness harness { options };
    EXPECT_EQ(kit::Screen::scale(), 1);
}

TEST(HarnessTest, EachHarnessStartsFromACleanState)
{
    std::string documents;
    int fired = 0;
    {
        backend::Harness first;
        documents = first.documentsDirectory();
        EXPECT_EQ(kit::Paths::documentsDirectory(), documents);
        kit::Paths::ensureDirectory(documents);
        auto timer = kit::Timer::scheduled(1, true, {}, [&] { ++fired; });
        auto window = std::make_shared<kit::Window>();
        window->makeKeyAndVisible();
        kit::Log::write("first harness");
        EXPECT_TRUE(first.logContains("first harness"));
        first.advance(1);
        window.reset();
        EXPECT_EQ(first.window(), nullptr) << "a destroyed window is no longer the key window";
    }
    EXPECT_FALSE(std::filesystem::exists(documents)) << "the temporary documents folder is removed";
    backend::Harness second;
    EXPECT_EQ(second.now(), 0);
    second.advance(5);
    EXPECT_EQ(fired, 1);
    EXPECT_NE(second.documentsDirectory(), documents);
    EXPECT_FALSE(std::filesystem::exists(second.documentsDirectory())) << "created by the program on first write";
    EXPECT_TRUE(second.logLines().empty());
}

}
