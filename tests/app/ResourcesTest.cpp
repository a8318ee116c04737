#include "kit/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The pictures the game draws and the size in points that its layout relies
// on: grid pitch, dial frame, button rows, bar geometry of the game-over sheet.
struct Picture {
    const char* name;
    float width, height;
};

const std::vector<Picture> pictures = {
    { "button", 58, 58 },
    { "buttonPressed", 58, 58 },
    { "buttonMathPower", 58, 58 },
    { "hint", 58, 58 },
    { "buttonDeactivated", 58, 58 },
    { "dead", 58, 58 },
    { "mathPowerButton", 58, 58 },
    { "timeIncreaseButton", 58, 58 },
    { "timeDecreaseButton", 58, 58 },
    { "multiplierResetButton", 58, 58 },
    { "hintButton", 58, 58 },
    { "powerUpQuestionMark", 58, 58 },
    { "timer_background", 54, 54 },
    { "timer-center", 54, 54 },
    { "timerOverlay", 54, 54 },
    { "circle", 30, 30 },
    { "mainmenu_buttons", 187, 40 },
    { "soundbutton", 187, 40 },
    { "menu_background", 320, 480 },
    { "numbers", 320, 220 },
    { "ingame_logo", 200, 60 },
    { "flipside_background", 320, 480 },
    { "placeholder", 44, 44 },
    { "pause", 44, 44 },
    { "gameover_background", 320, 480 },
    { "gameover_paper", 320, 232 },
    // The track holds a 170-point bar 3 points in from its left and top edges.
    { "statbar", 176, 16 },
    { "statbarblue", 8, 10 },
    { "statbargreen", 8, 10 },
    { "statbarred", 8, 10 },
};

class Resources : public testing::Test {
protected:
    void SetUp() override
    {
        // The built program's own folder, as the game finds it.
        kit::Paths::setResourceDirectory("");
    }

    static std::string images() { return kit::Paths::resourceDirectory() + "/images/"; }
};

struct PixelSize {
    int width { 0 }, height { 0 };
};

// The pixel size from a PNG file's header; 0 x 0 when it is not a PNG.
PixelSize pngSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char b[24] = {};
    in.read(reinterpret_cast<char*>(b), sizeof b);
    const unsigned char signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (in.gcount() != sizeof b || !std::equal(signature, signature + 8, b) || std::string(b + 12, b + 16) != "IHDR")
        return {};
    auto big32 = [&](int at) { return int(b[at]) << 24 | int(b[at + 1]) << 16 | int(b[at + 2]) << 8 | int(b[at + 3]); };
    return { big32(16), big32(20) };
}

TEST_F(Resources, EveryPictureHasItsSizeInPointsAtBothScales)
{
    for (const auto& picture : pictures) {
        SCOPED_TRACE(picture.name);
        for (int scale : { 1, 2 }) {
            std::string file = images() + picture.name + (scale == 2 ? "@2x.png" : ".png");
            PixelSize size = pngSize(file);
            EXPECT_EQ(size.width, int(picture.width * scale)) << file;
            EXPECT_EQ(size.height, int(picture.height * scale)) << file;
        }
    }
}

TEST_F(Resources, HowToPlayPictureIsAsWideAsTheScreenAndScrolls)
{
    PixelSize one = pngSize(images() + "howtoplay.png");
    PixelSize two = pngSize(images() + "howtoplay@2x.png");
    EXPECT_EQ(one.width, 320);
    EXPECT_GT(one.height, 480);
    EXPECT_EQ(two.width, 2 * one.width);
    EXPECT_EQ(two.height, 2 * one.height);
}

// A name typed into the code or an interface description that has no picture
// would draw nothing without any error, so look for every one of them.
TEST_F(Resources, EveryPictureNamedInTheCodeOrAnInterfaceExists)
{
    const std::regex quotedName("\"([A-Za-z0-9_-]+)\\.png\"");
    std::set<std::string> names;
    const fs::path source(QUILLIX_SOURCE_DIR);
    for (const char* folder : { "app", "resources" }) {
        if (!fs::exists(source / folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(source / folder)) {
            auto extension = entry.path().extension();
            if (extension != ".cpp" && extension != ".h" && extension != ".json")
                continue;
            std::ifstream in(entry.path());
            std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (std::sregex_iterator it(content.begin(), content.end(), quotedName), end; it != end; ++it)
                names.insert((*it)[1]);
        }
    }
    // The power-up kinds name their pictures without the extension.
    for (const char* base : { "mathPowerButton", "timeIncreaseButton", "hintButton", "multiplierResetButton",
             "timeDecreaseButton", "powerUpQuestionMark" })
        names.insert(base);

    for (const auto& name : names) {
        EXPECT_TRUE(fs::is_regular_file(images() + name + ".png")) << name << ".png is missing";
        EXPECT_TRUE(fs::is_regular_file(images() + name + "@2x.png")) << name << "@2x.png is missing";
    }
}

struct Clip {
    uint16_t format { 0 }, channels { 0 }, bits { 0 };
    uint32_t rate { 0 };
    std::vector<int16_t> samples;
};

uint32_t little32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

uint16_t little16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

// Reads a RIFF WAVE file chunk by chunk; an empty clip when it is not one.
Clip readWave(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Clip clip;
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF"
        || std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return clip;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        std::string id(b.begin() + at, b.begin() + at + 4);
        size_t size = little32(b, at + 4);
        size_t body = at + 8;
        if (body + size > b.size())
            break;
        if (id == "fmt " && size >= 16) {
            clip.format = little16(b, body);
            clip.channels = little16(b, body + 2);
            clip.rate = little32(b, body + 4);
            clip.bits = little16(b, body + 14);
        } else if (id == "data") {
            for (size_t i = 0; i + 1 < size; i += 2)
                clip.samples.push_back(int16_t(little16(b, body + i)));
        }
        at = body + size + (size & 1);
    }
    return clip;
}

TEST_F(Resources, SoundEffectsAreShortCleanMonoClips)
{
    for (const char* name : { "click", "correct", "incorrect", "powerUp", "powerDown" }) {
        SCOPED_TRACE(name);
        Clip clip = readWave(kit::Paths::resourceDirectory() + "/sounds/" + name + ".wav");
        EXPECT_EQ(clip.format, 1); // PCM
        EXPECT_EQ(clip.channels, 1);
        EXPECT_EQ(clip.rate, 44100u);
        EXPECT_EQ(clip.bits, 16);
        ASSERT_FALSE(clip.samples.empty());
        EXPECT_LT(clip.samples.size(), 0.4 * 44100);
        int peak = 0;
        for (int16_t s : clip.samples)
            peak = std::max(peak, std::abs(int(s)));
        // Audible, yet with headroom, so it never clips.
        EXPECT_GT(peak, 8000);
        EXPECT_LT(peak, 32000);
        // Fades at both ends: no click where the clip starts or stops.
        EXPECT_LT(std::abs(int(clip.samples.front())), 300);
        EXPECT_LT(std::abs(int(clip.samples.back())), 300);
    }
}

}
