#include "ToneFile.h"
#include "backend/sdl/Letterbox.h"
#include "backend/sdl/SdlAudio.h"
#include "backend/sdl/SdlPlatform.h"
#include "kit/Clock.h"
#include "kit/Log.h"

#include <SDL.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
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

// A frame of an animation is held until a fixed while after its refresh,
// whatever it took to draw, so that frames come a refresh apart; one drawn
// too late for that, or not of an animation, is shown at once.
TEST(FrameHold, HoldsAnAnimationsFrameUntilAFixedWhileAfterItsRefresh)
{
    using backend::SdlPlatform;
    constexpr double delay = SdlPlatform::frameShowDelay;
    constexpr double none = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double refresh;
        double now;
        double hold;
    };
    const Case cases[] = {
        { "drawn in no time", 10.0, 10.0, delay },
        { "drawn in 3 ms", 10.0, 10.003, delay - 0.003 },
        { "drawn in exactly the delay", 10.0, 10.0 + delay, 0 },
        { "drawn past it", 10.0, 10.012, 0 },
        // A refresh ahead of the clock is held no longer than the delay.
        { "a refresh still to come", 10.5, 10.0, delay },
        { "not a frame of an animation", none, 10.0, 0 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(SdlPlatform::holdFor(c.now, c.refresh), c.hold, 1e-9) << c.name;
    EXPECT_GT(delay, 0);
    EXPECT_LT(delay, 1.0 / 60);
}

TEST(AudioMixing, AddsTheVoicesWithClippingAndDropsThoseThatEnd)
{
    using Voice = backend::SdlAudio::Voice;
    auto bytes = [](std::vector<int16_t> samples) {
        std::vector<uint8_t> out(samples.size() * 2);
        std::memcpy(out.data(), samples.data(), out.size());
        return out;
    };
    std::vector<uint8_t> first = bytes({ 1000, -1000, 30000, -30000, 5, 6 });
    std::vector<uint8_t> second = bytes({ 2000, -2000, 10000, -10000, 3 });
    std::vector<uint8_t> third = bytes({ 7 });
    Voice voices[] = { { &first, 0 }, { &second, 0 }, { &third, 0 } };
    int16_t stream[4];
    auto buffer = reinterpret_cast<uint8_t*>(stream);

    int left = backend::SdlAudio::mix(buffer, sizeof stream, AUDIO_S16SYS, 0, voices, 3);
    EXPECT_EQ((std::vector<int16_t>(stream, stream + 4)), (std::vector<int16_t> { 3007, -3000, 32767, -32768 }));
    // The short one is over; the others move on, in their order.
    ASSERT_EQ(left, 2);
    EXPECT_EQ(voices[0].samples, &first);
    EXPECT_EQ(voices[0].position, 8u);
    EXPECT_EQ(voices[1].samples, &second);
    EXPECT_EQ(voices[1].position, 8u);

    // What is left of them, then silence.
    left = backend::SdlAudio::mix(buffer, sizeof stream, AUDIO_S16SYS, 0, voices, left);
    EXPECT_EQ((std::vector<int16_t>(stream, stream + 4)), (std::vector<int16_t> { 8, 6, 0, 0 }));
    EXPECT_EQ(left, 0);
    left = backend::SdlAudio::mix(buffer, sizeof stream, AUDIO_S16SYS, 0, voices, left);
    EXPECT_EQ((std::vector<int16_t>(stream, stream + 4)), (std::vector<int16_t> { 0, 0, 0, 0 }));
}

// SDL's dummy driver stands for the sound card: it takes the samples at the
// pace of a real one, on an audio thread of its own. Time as the audio layer
// sees it is a virtual clock; the sounds themselves run in real time.
class Audio : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(0), 0);
        kit::Log::setSink([this](const std::string& line) { m_log.push_back(line); });
        m_folder = std::filesystem::temp_directory_path() / ("quillix-audio-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
        writeTone(file("tone.wav"), 0.05, 880);
    }
    void TearDown() override
    {
        kit::Log::setSink({});
        std::filesystem::remove_all(m_folder);
        SDL_Quit();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    std::string file(const std::string& name) const { return (m_folder / name).string(); }

    int logLinesMentioning(const std::string& text) const
    {
        int n = 0;
        for (const auto& line : m_log)
            n += line.find(text) != std::string::npos;
        return n;
    }

    // Threads of this process (the audio thread names itself only once it runs).
    static int threads()
    {
        auto tasks = std::filesystem::directory_iterator("/proc/self/task");
        return static_cast<int>(std::distance(begin(tasks), end(tasks)));
    }

    // Waits, in real time, until the device has taken every sample.
    static bool waitUntilSilent(const backend::SdlAudio& audio)
    {
        for (int i = 0; i < 300 && audio.playing() > 0; ++i)
            SDL_Delay(10);
        return audio.playing() == 0;
    }

    kit::VirtualClock clock;
    std::filesystem::path m_folder;
    std::vector<std::string> m_log;
};

TEST_F(Audio, PlaysOverlappingEffectsAndDropsThoseBeyondItsChannels)
{
    backend::SdlAudio audio(clock);
    for (int i = 0; i < backend::SdlAudio::channels + 2; ++i)
        audio.play(file("tone.wav"));
    EXPECT_EQ(audio.playing(), backend::SdlAudio::channels);
    EXPECT_TRUE(m_log.empty()) << m_log.front();
}

TEST_F(Audio, ClosesTheDeviceAndItsThreadOnceTheEffectsAreOverAndOpensItForTheNext)
{
    backend::SdlAudio audio(clock, 0.5);
    EXPECT_FALSE(audio.isOpen());
    EXPECT_EQ(audio.nextCheck(), INFINITY);
    const int alone = threads();
    audio.play(file("tone.wav"));
    ASSERT_TRUE(audio.isOpen());
    EXPECT_EQ(audio.playing(), 1);
    EXPECT_EQ(threads(), alone + 1) << "the device's own thread";
    // The tone lasts 0.05 s, then the device lingers 0.5 s.
    EXPECT_DOUBLE_EQ(audio.nextCheck(), 0.55);

    ASSERT_TRUE(waitUntilSilent(audio));
    clock.setNow(0.54);
    audio.closeIfIdle();
    EXPECT_TRUE(audio.isOpen()) << "closed before its time";
    clock.setNow(0.55);
    audio.closeIfIdle();
    EXPECT_FALSE(audio.isOpen());
    EXPECT_EQ(audio.nextCheck(), INFINITY);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the audio subsystem's own threads would go on waking";
    EXPECT_EQ(threads(), alone);

    // The next effect opens it again and plays in full.
    clock.setNow(3);
    audio.play(file("tone.wav"));
    EXPECT_TRUE(audio.isOpen());
    EXPECT_EQ(audio.playing(), 1);
    EXPECT_DOUBLE_EQ(audio.nextCheck(), 3.55);
    EXPECT_TRUE(m_log.empty()) << m_log.front();
}

// Closing the device waits for its thread for a frame's time or longer: it
// is not closed while an animation's frames come, but once they have stopped.
TEST_F(Audio, TheDeviceIsClosedOnlyOnceTheScreenStandsStill)
{
    backend::SdlAudio audio(clock, 0.5);
    audio.play(file("tone.wav"));
    ASSERT_TRUE(waitUntilSilent(audio));
    for (double t = 0.4; t < 0.7; t += 1.0 / 60) {
        clock.setNow(t);
        audio.closeIfIdle();
        ASSERT_TRUE(audio.isOpen()) << "closed between two frames at " << t;
        audio.animationFrameShown();
    }
    double lastFrame = clock.now();
    EXPECT_DOUBLE_EQ(audio.nextCheck(), lastFrame + backend::SdlAudio::stillness);
    clock.setNow(lastFrame + backend::SdlAudio::stillness);
    audio.closeIfIdle();
    EXPECT_FALSE(audio.isOpen());
}

TEST_F(Audio, AnEffectStillSoundingKeepsTheDeviceOpen)
{
    writeTone(file("long.wav"), 2, 880);
    backend::SdlAudio audio(clock, 0);
    audio.play(file("long.wav"));
    // Its two seconds are over on the clock, but the device is still playing it.
    clock.setNow(2.5);
    audio.closeIfIdle();
    EXPECT_TRUE(audio.isOpen());
    EXPECT_EQ(audio.playing(), 1);
    EXPECT_DOUBLE_EQ(audio.nextCheck(), 2.6);
}

TEST_F(Audio, APressOpensTheDeviceAheadOfItsEffectWhileEffectsAreInUse)
{
    backend::SdlAudio audio(clock, 0.5);
    // Before the first effect (the sound is on at every start): the press
    // loads the library and opens the device for the click to come.
    audio.prepare();
    EXPECT_TRUE(audio.isOpen());
    EXPECT_DOUBLE_EQ(audio.nextCheck(), 0.5);
    audio.play(file("tone.wav"));
    ASSERT_TRUE(waitUntilSilent(audio));
    clock.setNow(1);
    audio.closeIfIdle();
    ASSERT_FALSE(audio.isOpen());

    // Soon after an effect: open at the press, and kept for the linger after it.
    clock.setNow(10);
    audio.prepare();
    EXPECT_TRUE(audio.isOpen());
    EXPECT_DOUBLE_EQ(audio.nextCheck(), 10.5);
    clock.setNow(11);
    audio.closeIfIdle();
    ASSERT_FALSE(audio.isOpen());

    // Long after the last effect (the sound switched off): presses leave it closed.
    clock.setNow(backend::SdlAudio::warmWindow + 1);
    audio.prepare();
    EXPECT_FALSE(audio.isOpen());
}

TEST_F(Audio, AMissingFileIsReportedOnceAndTriedAgainAtItsNextPlay)
{
    backend::SdlAudio audio(clock);
    audio.play(file("late.wav"));
    audio.play(file("late.wav"));
    EXPECT_EQ(audio.playing(), 0);
    EXPECT_EQ(logLinesMentioning("late.wav"), 1);

    writeTone(file("late.wav"), 0.05, 880);
    audio.play(file("late.wav"));
    EXPECT_EQ(audio.playing(), 1);
    EXPECT_EQ(logLinesMentioning("late.wav"), 1);
}

TEST_F(Audio, NoDeviceIsTriedAgainAfterAWhileNotAtEveryPlay)
{
    SDL_Quit();
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    backend::SdlAudio audio(clock);
    audio.play(file("tone.wav"));
    EXPECT_FALSE(audio.isOpen());
    EXPECT_EQ(logLinesMentioning("No sound"), 1);

    // A device appears; a play within the retry delay does not look for it.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    clock.setNow(backend::SdlAudio::retryDelay - 0.1);
    audio.play(file("tone.wav"));
    EXPECT_FALSE(audio.isOpen());

    clock.setNow(backend::SdlAudio::retryDelay);
    audio.play(file("tone.wav"));
    EXPECT_TRUE(audio.isOpen());
    EXPECT_EQ(audio.playing(), 1);
    EXPECT_EQ(logLinesMentioning("No sound"), 1);
}

}
