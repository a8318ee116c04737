#include "backend/headless/HeadlessPlatform.h"
#include "kit/GraphicsContext.h"
#include "kit/Image.h"
#include "kit/Log.h"
#include "kit/Paths.h"
#include "kit/RunLoop.h"

#include <cairo.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

using kit::Image;

namespace {

// A resource folder of its own, with small PNGs whose colour tells which
// file was loaded.
class ImageLookup : public testing::Test {
protected:
    void SetUp() override
    {
        m_folder = std::filesystem::temp_directory_path() / ("quillix-images-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder / "images");
        writePNG("cell.png", 10, 20, 1, 0, 0);
        writePNG("cell@2x.png", 20, 40, 0, 0, 1);
        writePNG("plain.png", 8, 8, 0, 1, 0);
        writePNG("sharp@2x.png", 16, 16, 1, 1, 0);
        std::ofstream(m_folder / "images" / "broken.png") << "not a png at all";
        // Large enough to be decoded in the background.
        writePNG("backdrop.png", 320, 480, 0, 1, 1);
        writePNG("backdrop@2x.png", 640, 960, 1, 0, 1);
        // A sound header over pixels cut short.
        writePNG("cut@2x.png", 640, 960, 1, 1, 1);
        std::filesystem::resize_file(m_folder / "images" / "cut@2x.png", 200);
        kit::Paths::setResourceDirectory(m_folder.string());
        kit::Log::setSink([this](const std::string& line) { m_log.push_back(line); });
        Image::clearCache();
    }
    void TearDown() override
    {
        Image::clearCache();
        kit::Log::setSink({});
        kit::Paths::setResourceDirectory("");
        std::filesystem::remove_all(m_folder);
    }

    void writePNG(const std::string& name, int width, int height, double r, double g, double b)
    {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, r, g, b);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(surface, (m_folder / "images" / name).c_str());
        cairo_surface_destroy(surface);
    }

    // A picture of horizontal bands, each `rows` pixels high, coloured 0x0000NN
    // with NN the band's index, starting at `first`.
    void writeBands(const std::string& name, int width, int height, int rows, int first = 0)
    {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        cairo_t* cr = cairo_create(surface);
        for (int top = 0, band = first; top < height; top += rows, ++band) {
            cairo_set_source_rgb(cr, 0, 0, band / 255.0);
            cairo_rectangle(cr, 0, top, width, rows);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        cairo_surface_write_to_png(surface, (m_folder / "images" / name).c_str());
        cairo_surface_destroy(surface);
    }

    // The colour at the image's centre, as 0xRRGGBB.
    static uint32_t centreColour(const Image& image)
    {
        cairo_surface_t* s = image.surface();
        cairo_surface_flush(s);
        int x = cairo_image_surface_get_width(s) / 2, y = cairo_image_surface_get_height(s) / 2;
        auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
        return reinterpret_cast<uint32_t*>(row)[x] & 0xffffff;
    }

    int logLinesMentioning(const std::string& text) const
    {
        int n = 0;
        for (auto& line : m_log)
            n += line.find(text) != std::string::npos;
        return n;
    }

    std::filesystem::path m_folder;
    std::vector<std::string> m_log;
};

TEST_F(ImageLookup, ChoosesTheFileForTheScreenScaleWithSizesInPoints)
{
    struct Case {
        const char* name;
        float screenScale;
        float fileScale;
        kit::Size points;
        uint32_t colour;
    };
    for (Case c : {
             Case { "cell.png", 2, 2, { 10, 20 }, 0x0000ff }, // the 2x file on a 2x screen
             Case { "cell.png", 1, 1, { 10, 20 }, 0xff0000 }, // the plain file on a 1x screen
             Case { "plain.png", 2, 1, { 8, 8 }, 0x00ff00 }, // no 2x file: the plain one
             Case { "sharp.png", 1, 2, { 8, 8 }, 0xffff00 }, // only a 2x file: that one
             Case { "cell@2x.png", 1, 2, { 10, 20 }, 0x0000ff }, // named by its 2x file
             Case { "cell", 2, 2, { 10, 20 }, 0x0000ff }, // without the extension
         }) {
        Image::clearCache();
        auto image = Image::named(c.name, c.screenScale);
        ASSERT_FALSE(image->isEmpty()) << c.name;
        EXPECT_EQ(image->scale(), c.fileScale) << c.name;
        EXPECT_EQ(image->size(), c.points) << c.name;
        EXPECT_EQ(centreColour(*image), c.colour) << c.name;
        EXPECT_EQ(image->name(), c.name);
    }
}

TEST_F(ImageLookup, LargePicturesDecodedInTheBackgroundGiveTheirSizeAtOnce)
{
    auto image = Image::named("backdrop.png", 2);
    EXPECT_FALSE(image->isEmpty());
    EXPECT_EQ(image->size(), (kit::Size { 320, 480 }));
    EXPECT_EQ(image->scale(), 2);
    EXPECT_EQ(centreColour(*image), 0xff00ffu);
    EXPECT_EQ(cairo_image_surface_get_width(image->surface()), 640);
    // One still decoding when it is dropped is waited for and freed.
    Image::clearCache();
    Image::named("backdrop.png", 1);
    Image::clearCache();
}

TEST_F(ImageLookup, ALargePictureCutShortDrawsNothingAndSaysSoOnce)
{
    auto image = Image::named("cut.png", 2);
    EXPECT_EQ(image->size(), (kit::Size { 320, 480 }));
    // Drawing is the first to find out.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 10, 10);
    cairo_t* cr = cairo_create(surface);
    kit::GraphicsContext context(cr);
    context.drawImage(*image, kit::Rect(0, 0, 10, 10));
    context.drawImage(*image, kit::Rect(0, 0, 10, 10));
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    EXPECT_EQ(image->surface(), nullptr);
    EXPECT_EQ(logLinesMentioning("cut.png"), 1);
}

TEST_F(ImageLookup, OneSharedObjectPerName)
{
    auto first = Image::named("cell.png", 2);
    EXPECT_EQ(Image::named("cell.png", 2), first);
    // The first lookup decides: a later one at another scale gets the same object.
    EXPECT_EQ(Image::named("cell.png", 1), first);
    EXPECT_NE(Image::named("plain.png", 2), first);
    Image::clearCache();
    EXPECT_NE(Image::named("cell.png", 2), first);
}

TEST_F(ImageLookup, MissingOrBrokenFilesGiveOneEmptyImageLoggedOnce)
{
    for (const char* name : { "nowhere.png", "broken.png" }) {
        auto image = Image::named(name, 2);
        EXPECT_TRUE(image->isEmpty()) << name;
        EXPECT_EQ(image->size(), kit::Size()) << name;
        EXPECT_EQ(Image::named(name, 2), image) << name;
        EXPECT_EQ(logLinesMentioning(name), 1) << name;
    }
}

TEST_F(ImageLookup, TheScreenScaleComesFromThePlatform)
{
    for (float scale : { 1.0f, 2.0f }) {
        backend::HeadlessPlatform platform(scale);
        kit::RunLoop::main().setPlatform(&platform);
        Image::clearCache();
        EXPECT_EQ(Image::named("cell.png")->scale(), scale);
        kit::RunLoop::main().setPlatform(nullptr);
    }
}

TEST_F(ImageLookup, DrawsScaledToItsRectWithAlpha)
{
    auto image = Image::named("cell.png", 2);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
    cairo_t* cr = cairo_create(surface);
    kit::GraphicsContext context(cr);
    context.drawImage(*image, kit::Rect(0, 0, 20, 40));
    context.drawImage(*image, kit::Rect(20, 0, 20, 40), 0.5f);
    // An empty image draws nothing and does not fail.
    context.drawImage(*Image::named("nowhere.png", 2), kit::Rect(0, 0, 40, 40));
    cairo_surface_flush(surface);
    auto pixel = [&](int x, int y) {
        auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
        return reinterpret_cast<uint32_t*>(row)[x];
    };
    EXPECT_EQ(pixel(10, 20), 0xff0000ffu);
    // Padded at its edges, not faded by the filter.
    EXPECT_EQ(pixel(0, 0), 0xff0000ffu);
    EXPECT_EQ(pixel(19, 39), 0xff0000ffu);
    // Half alpha, premultiplied.
    EXPECT_NEAR(static_cast<int>(pixel(30, 20) >> 24), 128, 1);
    EXPECT_NEAR(static_cast<int>(pixel(30, 20) & 0xff), 128, 1);
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST_F(ImageLookup, PicturesThatLeftTheScreenGiveTheirPixelsUpAndDrawTheSameAgain)
{
    auto backdrop = Image::named("backdrop.png", 2);
    auto cell = Image::named("cell.png", 2);
    uint32_t colour = centreColour(*backdrop);
    cell->surface();
    Image::frameShown();
    EXPECT_TRUE(backdrop->isDecoded());
    EXPECT_EQ(Image::decodedBytes(), 640u * 960 * 4 + 20 * 40 * 4);

    // A frame without the backdrop: it has left the screen.
    cell->surface();
    Image::frameShown();
    EXPECT_FALSE(backdrop->isDecoded());
    EXPECT_TRUE(cell->isDecoded());
    EXPECT_EQ(Image::decodedBytes(), 20u * 40 * 4);
    // A small picture too, once a frame is shown without it.
    Image::frameShown();
    EXPECT_FALSE(cell->isDecoded());
    EXPECT_EQ(Image::decodedBytes(), 0u);
    EXPECT_EQ(centreColour(*cell), 0x0000ffu) << "drawn again, decoded again";

    // Drawn again: the same object, decoded again, the same pixels.
    EXPECT_EQ(Image::named("backdrop.png", 2), backdrop);
    EXPECT_EQ(centreColour(*backdrop), colour);
    EXPECT_EQ(cairo_image_surface_get_width(backdrop->surface()), 640);
    EXPECT_TRUE(m_log.empty()) << m_log.front();
}

TEST_F(ImageLookup, APictureLookedUpAndNotYetDrawnKeepsItsPixelsForItsScreen)
{
    // A screen that is about to come in (its flip has not reached it yet).
    auto backdrop = Image::named("backdrop.png", 2);
    for (int frame = 0; frame < 3; ++frame)
        Image::frameShown();
    EXPECT_TRUE(backdrop->isDecoded());
    backdrop->surface();
    Image::frameShown();
    Image::frameShown();
    ASSERT_FALSE(backdrop->isDecoded());
    // Looked up again for a new screen: decoding starts at once, in the background.
    EXPECT_EQ(Image::named("backdrop.png", 2), backdrop);
    EXPECT_TRUE(backdrop->isDecoded());
    Image::frameShown();
    EXPECT_TRUE(backdrop->isDecoded());
    EXPECT_EQ(centreColour(*backdrop), 0xff00ffu);
}

TEST_F(ImageLookup, ATallPictureInStripsDecodesOnlyTheStripsDrawn)
{
    // 100 pixels in bands of 10, cut into strips of 40 that overlap their
    // neighbours by a row: rows 0-40, 39-80, 79-99.
    writeBands("tall@2x.png", 20, 100, 10);
    writeBands("tall@2x.strip0.png", 20, 41, 10);
    writeBands("tall@2x.strip1.png", 20, 42, 10, 3);
    writeBands("tall@2x.strip2.png", 20, 21, 10, 7);
    auto tall = Image::named("tall.png", 2);
    EXPECT_EQ(tall->size(), (kit::Size { 10, 50 }));
    ASSERT_EQ(tall->strips().size(), 3u);
    const kit::Rect frames[] = { { 0, 0, 10, 20 }, { 0, 20, 10, 20 }, { 0, 40, 10, 10 } };
    const kit::Rect imageFrames[] = { { 0, 0, 10, 20.5f }, { 0, 19.5f, 10, 21 }, { 0, 39.5f, 10, 10.5f } };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(tall->strips()[i].frame, frames[i]) << i;
        EXPECT_EQ(tall->strips()[i].imageFrame, imageFrames[i]) << i;
        EXPECT_EQ(tall->strips()[i].image->scale(), 2) << i;
        EXPECT_FALSE(tall->strips()[i].image->isDecoded()) << i;
    }
    EXPECT_FALSE(tall->isDecoded()) << "the whole picture waits until its own pixels are asked for";

    const auto& middle = *tall->strips()[1].image;
    EXPECT_EQ(centreColour(middle), 0x000005u);
    Image::frameShown();
    EXPECT_EQ(Image::decodedBytes(), 20u * 42 * 4);
    // Small as they are, strips are given up once off screen.
    Image::frameShown();
    EXPECT_FALSE(middle.isDecoded());
    EXPECT_EQ(Image::decodedBytes(), 0u);
    // The whole picture still draws whole when asked.
    EXPECT_EQ(centreColour(*tall), 0x000005u);
}

TEST_F(ImageLookup, StripsThatDoNotMakeUpThePictureAreNotUsed)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> strips; // width, height
    };
    for (const Case& c : {
             Case { "short", { { 20, 41 }, { 20, 41 } } }, // 80 of 100 rows
             Case { "long", { { 20, 41 }, { 20, 42 }, { 20, 41 } } }, // 120 rows
             Case { "narrow", { { 20, 51 }, { 10, 51 } } }, // one strip narrower
             Case { "empty", { { 20, 101 }, { 20, 1 } } }, // a last strip of its overlap row only
         }) {
        std::string base = std::string(c.name) + "@2x";
        writeBands(base + ".png", 20, 100, 10);
        for (size_t i = 0; i < c.strips.size(); ++i)
            writeBands(base + ".strip" + std::to_string(i) + ".png", c.strips[i].first, c.strips[i].second, 10);
        auto image = Image::named(std::string(c.name) + ".png", 2);
        EXPECT_TRUE(image->strips().empty()) << c.name;
        EXPECT_EQ(image->size(), (kit::Size { 10, 50 })) << c.name;
        EXPECT_EQ(logLinesMentioning(base + ".png: its strips"), 1) << c.name;
        EXPECT_EQ(centreColour(*image), 0x000005u) << c.name;
    }
}

// Whether a picture is opaque, all of it, comes from its file's header
// before any pixel is decoded: the renderer leaves out what such a picture
// covers. A transparent colour (a tRNS chunk) or an alpha channel says no.
TEST_F(ImageLookup, APictureWithoutAlphaIsKnownOpaqueFromItsHeader)
{
    auto write = [this](const std::string& name, cairo_format_t format, bool transparentColour) {
        cairo_surface_t* surface = cairo_image_surface_create(format, 640, 960);
        cairo_t* cr = cairo_create(surface);
        // Half transparent where there is an alpha channel: cairo writes an
        // opaque ARGB picture as RGB.
        cairo_set_source_rgba(cr, 0.2, 0.3, 0.4, format == CAIRO_FORMAT_ARGB32 ? 0.5 : 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        std::string path = (m_folder / "images" / name).string();
        cairo_surface_write_to_png(surface, path.c_str());
        cairo_surface_destroy(surface);
        if (!transparentColour)
            return;
        // A tRNS chunk right after IHDR: one RGB colour made transparent.
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const unsigned char chunk[] = { 0, 0, 0, 6, 't', 'R', 'N', 'S', 0, 1, 0, 2, 0, 3 };
        uint32_t crc = 0xffffffffu;
        for (size_t i = 4; i < sizeof chunk; ++i) {
            crc ^= chunk[i];
            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
        }
        crc ^= 0xffffffffu;
        std::string inserted(reinterpret_cast<const char*>(chunk), sizeof chunk);
        for (int shift = 24; shift >= 0; shift -= 8)
            inserted += static_cast<char>((crc >> shift) & 0xff);
        bytes.insert(33, inserted);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    };
    struct Case {
        const char* name;
        cairo_format_t format;
        bool transparentColour;
        bool opaque;
    };
    for (const Case& c : {
             Case { "rgb.png", CAIRO_FORMAT_RGB24, false, true },
             Case { "rgba.png", CAIRO_FORMAT_ARGB32, false, false },
             Case { "keyed.png", CAIRO_FORMAT_RGB24, true, false },
         }) {
        write(c.name, c.format, c.transparentColour);
        auto image = Image::named(c.name, 1);
        EXPECT_EQ(image->isOpaque(), c.opaque) << c.name;
        ASSERT_NE(image->surface(), nullptr) << c.name;
        EXPECT_EQ(cairo_image_surface_get_format(image->surface()) == CAIRO_FORMAT_RGB24, c.opaque)
            << c.name << ": the decoded pixels agree";
    }
    EXPECT_FALSE(Image::named("broken.png", 1)->isOpaque());
    EXPECT_FALSE(Image::named("missing.png", 1)->isOpaque());

    // A picture made in memory is opaque when its pixels have no alpha.
    Image own("own", cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4), 1);
    EXPECT_TRUE(own.isOpaque());
    Image withAlpha("alpha", cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4), 1);
    EXPECT_FALSE(withAlpha.isOpaque());
}

}
