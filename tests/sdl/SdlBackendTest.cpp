#include "backend/sdl/Letterbox.h"
#include "backend/sdl/SdlAudio.h"
#include "backend/sdl/SdlPlatform.h"
#include "kit/Log.h"

#include <SDL.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

using backend::Letterbox;
using kit::Rect;

namespace {

constexpr kit::Size screen { 320, 480 };

TEST(Letterbox, FitsTheBackingStoreCentredWithItsAspect)
{
    struct Case {
        int width, height;
        Rect destination;
    };
    for (Case c : {
             Case { 640, 960, Rect(0, 0, 640, 960) }, // full size
             Case { 320, 480, Rect(0, 0, 320, 480) }, // half size, no bars
             Case { 1280, 960, Rect(320, 0, 640, 960) }, // wide: bars left and right
             Case { 640, 1200, Rect(0, 120, 640, 960) }, // tall: bars above and below
             Case { 700, 500, Rect(183, 0, 333, 500) }, // smaller and wider
         }) {
        Letterbox box(screen, 2, c.width, c.height);
        EXPECT_EQ(box.destination(), c.destination) << c.width << "x" << c.height;
        EXPECT_EQ(box.isIdentity(), c.width == 640 && c.height == 960);
    }
}

TEST(Letterbox, MapsWindowPixelsBackToScreenPoints)
{
    struct Case {
        int width, height;
        float x, y;
        kit::Point expected;
    };
    for (Case c : {
             Case { 640, 960, 0, 0, { 0, 0 } },
             Case { 640, 960, 320, 480, { 160, 240 } },
             Case { 640, 960, 640, 960, { 320, 480 } },
             Case { 320, 480, 160, 240, { 160, 240 } },
             Case { 1280, 960, 320, 0, { 0, 0 } },
             Case { 1280, 960, 960, 960, { 320, 480 } },
             // In the bar left of the picture: left of the screen.
             Case { 1280, 960, 160, 480, { -80, 240 } },
         }) {
        Letterbox box(screen, 2, c.width, c.height);
        kit::Point p = box.pointFromWindow(c.x, c.y);
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.width << "x" << c.height << " at " << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.width << "x" << c.height << " at " << c.x << "," << c.y;
    }
}

TEST(Letterbox, DegenerateWindowsDoNotBreakTheMapping)
{
    Letterbox box(screen, 2, 0, 0);
    kit::Point p = box.pointFromWindow(10, 10);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(Letterbox, WindowSizeShowsTheScreenWholeOnSmallDisplays)
{
    struct Case {
        int areaWidth, areaHeight;
        int width, height;
    };
    for (Case c : {
             Case { 1920, 1032, 640, 960 }, // fits: full size
             Case { 800, 552, 368, 552 }, // too short: scaled down
             Case { 500, 2000, 500, 750 }, // too narrow
             Case { 0, 0, 640, 960 }, // unknown display
         }) {
        int width = 0, height = 0;
        Letterbox::fittingWindowSize(screen, 2, c.areaWidth, c.areaHeight, width, height);
        EXPECT_EQ(width, c.width) << c.areaWidth << "x" << c.areaHeight;
        EXPECT_EQ(height, c.height) << c.areaWidth << "x" << c.areaHeight;
    }
}

TEST(Shake, SwingsAndDiesAwayWithinItsDuration)
{
    using backend::SdlPlatform;
    EXPECT_EQ(SdlPlatform::shakeOffsetAt(-0.01), 0);
    EXPECT_EQ(SdlPlatform::shakeOffsetAt(SdlPlatform::shakeDuration), 0);
    EXPECT_EQ(SdlPlatform::shakeOffsetAt(10), 0);
    float early = 0, late = 0;
    bool left = false, right = false;
    for (double t = 0; t < SdlPlatform::shakeDuration; t += 0.001) {
        float offset = SdlPlatform::shakeOffsetAt(t);
        left |= offset < -1;
        right |= offset > 1;
        EXPECT_LE(std::fabs(offset), 10);
        if (t < SdlPlatform::shakeDuration / 3)
            early = std::max(early, std::fabs(offset));
        else if (t > 2 * SdlPlatform::shakeDuration / 3)
            late = std::max(late, std::fabs(offset));
    }
    EXPECT_TRUE(left && right);
    EXPECT_LT(late, early / 2);
}

// A short 16-bit mono tone as a .wav file.
void writeTone(const std::string& path)
{
    const uint32_t rate = 44100, samples = rate / 20;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + samples * 2);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(samples * 2);
    for (uint32_t i = 0; i < samples; ++i)
        u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(i * 2 * M_PI * 880 / rate))));
}

TEST(Audio, PlaysOverlappingEffectsAndReportsAMissingFileOnce)
{
    // No sound card needed: SDL's dummy driver consumes the samples.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_Init(0), 0);
    std::vector<std::string> log;
    kit::Log::setSink([&log](const std::string& line) { log.push_back(line); });
    auto folder = std::filesystem::temp_directory_path() / ("quillix-audio-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::string tone = (folder / "tone.wav").string();
    writeTone(tone);
    {
        backend::SdlAudio audio;
        // More effects at once than there are channels: the extra ones are
        // dropped, nothing blocks or fails.
        for (int i = 0; i < backend::SdlAudio::channels + 2; ++i)
            audio.play(tone);
        audio.play((folder / "missing.wav").string());
        audio.play((folder / "missing.wav").string());
    }
    kit::Log::setSink({});
    std::filesystem::remove_all(folder);
    SDL_Quit();
    int missing = 0, other = 0;
    for (auto& line : log)
        (line.find("missing.wav") != std::string::npos ? missing : other)++;
    EXPECT_EQ(missing, 1);
    EXPECT_EQ(other, 0) << log.front();
}

}
