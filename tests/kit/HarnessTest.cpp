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
