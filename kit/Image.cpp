#include "Image.h"

#include "Log.h"
#include "Paths.h"
#include "Screen.h"

#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <unordered_map>

namespace kit {

// The one cache of named images, and what Image's static functions do to all of them.
struct ImageCache {
    static std::unordered_map<std::string, std::shared_ptr<Image>>& images()
    {
        static std::unordered_map<std::string, std::shared_ptr<Image>> cache;
        return cache;
    }
    static void setStrips(Image& image, std::vector<Image::Strip> strips) { image.m_strips = std::move(strips); }
    // Decodes a large picture ahead, unless another is on screen: its
    // screen is on its way out, and the two are not to be held at once.
    static void decodeAhead(Image& image)
    {
        if (!image.m_large || !image.m_strips.empty() || image.isDecoded() || image.m_failed)
            return;
        bool otherShown = false;
        forEach([&otherShown](Image& other) { otherShown = otherShown || (other.m_large && other.m_onScreen); });
        if (!otherShown)
            image.decodeInBackground();
    }
    template<typename F> static void forEach(F&& f)
    {
        for (auto& entry : images()) {
            f(*entry.second);
            for (auto& strip : entry.second->m_strips)
                f(*strip.image);
        }
    }
};

namespace {

Image::Recording* currentRecording = nullptr;

// Pictures of at least this many pixels are decoded in the background: the
// screens' backgrounds, not the buttons, which take a fraction of a
// millisecond.
constexpr int64_t largePicturePixels = 256 * 256;

// What a PNG file's header says of its picture.
struct PngHeader {
    int width { 0 };
    int height { 0 };
    // No alpha channel and no transparent colour: every pixel is opaque.
    bool opaque { false };
};

uint32_t bigEndian(const unsigned char* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

// The header of a PNG file; nothing when it is not a PNG.
std::optional<PngHeader> readHeader(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // The signature, then the IHDR chunk: length, type, width, height, bit
    // depth, colour type, three more bytes and its CRC.
    unsigned char header[33];
    if (!file.read(reinterpret_cast<char*>(header), sizeof header))
        return std::nullopt;
    static const unsigned char signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (!std::equal(signature, signature + 8, header) || !std::equal(header + 12, header + 16, "IHDR"))
        return std::nullopt;
    uint32_t w = bigEndian(header + 16), h = bigEndian(header + 20);
    if (w == 0 || h == 0 || w > 32767 || h > 32767)
        return std::nullopt;
    PngHeader result { static_cast<int>(w), static_cast<int>(h), false };
    // Grey, RGB and palette pictures are opaque unless a tRNS chunk, which
    // comes before the pixels, makes a colour transparent.
    unsigned char colourType = header[25];
    if (colourType != 0 && colourType != 2 && colourType != 3)
        return result;
    unsigned char chunk[8];
    while (file.read(reinterpret_cast<char*>(chunk), sizeof chunk)) {
        if (std::equal(chunk + 4, chunk + 8, "tRNS"))
            return result;
        if (std::equal(chunk + 4, chunk + 8, "IDAT") || std::equal(chunk + 4, chunk + 8, "IEND")) {
            result.opaque = true;
            return result;
        }
        file.seekg(std::streamoff(bigEndian(chunk)) + 4, std::ios::cur);
    }
    return result;
}

// Decodes a PNG; null when it cannot. Runs on any thread: it logs nothing.
cairo_surface_t* decode(const std::string& path)
{
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return nullptr;
    }
    return surface;
}

bool isFile(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

// The strips of `path` (a .png file of width x height pixels):
// path.strip0.png and on, each as wide as the picture, top to bottom. Each
// one but the first also holds the last row of pixels of the strip above it,
// and each but the last the first row of the strip below. None when there
// are no strip files or they do not make up the picture.
std::vector<Image::Strip> loadStrips(
    const std::string& name, const std::string& path, int width, int height, float scale)
{
    std::string stem = path.substr(0, path.size() - 4);
    struct File {
        std::string path;
        int height;
        bool opaque;
    };
    std::vector<File> files;
    bool fits = true;
    for (int index = 0;; ++index) {
        std::string file = stem + ".strip" + std::to_string(index) + ".png";
        if (!isFile(file))
            break;
        auto header = readHeader(file);
        fits = fits && header && header->width == width;
        files.push_back({ file, header ? header->height : 0, header && header->opaque });
    }
    std::vector<Image::Strip> strips;
    if (files.empty())
        return strips;
    int top = 0;
    for (size_t index = 0; index < files.size() && fits; ++index) {
        int above = index > 0 ? 1 : 0;
        int below = index + 1 < files.size() ? 1 : 0;
        int own = files[index].height - above - below;
        fits = own > 0 && top + own <= height;
        if (!fits)
            break;
        auto points = [scale](int pixels) { return static_cast<float>(pixels) / scale; };
        strips.push_back({ Rect(0, points(top), points(width), points(own)),
            Rect(0, points(top - above), points(width), points(files[index].height)),
            std::make_shared<Image>(name + " strip " + std::to_string(index), files[index].path, width,
                files[index].height, scale, files[index].opaque) });
        top += own;
    }
    if (!fits || top != height) {
        Log::format("Image %s: its strips do not make up the picture; it is drawn whole", path.c_str());
        strips.clear();
    }
    return strips;
}

std::shared_ptr<Image> load(const std::string& name, float screenScale)
{
    std::string base = name;
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".png") == 0)
        base.resize(base.size() - 4);
    std::string folder = Paths::resourceDirectory() + "/images/";

    struct Candidate {
        std::string file;
        float scale;
    };
    Candidate candidates[2];
    if (base.size() > 3 && base.compare(base.size() - 3, 3, "@2x") == 0) {
        // Asked for the 2x file by its own name: that file only.
        candidates[0] = { base + ".png", 2 };
    } else if (screenScale >= 2) {
        candidates[0] = { base + "@2x.png", 2 };
        candidates[1] = { base + ".png", 1 };
    } else {
        candidates[0] = { base + ".png", 1 };
        candidates[1] = { base + "@2x.png", 2 };
    }
    for (auto& candidate : candidates) {
        if (candidate.file.empty())
            continue;
        std::string path = folder + candidate.file;
        if (!isFile(path))
            continue;
        auto header = readHeader(path);
        if (!header) {
            Log::format("Image %s could not be read: not a PNG file", path.c_str());
            return std::make_shared<Image>(name, nullptr, 1);
        }
        int width = header->width, height = header->height;
        auto image = std::make_shared<Image>(name, path, width, height, candidate.scale, header->opaque);
        ImageCache::setStrips(*image, loadStrips(name, path, width, height, candidate.scale));
        if (!image->strips().empty())
            return image;
        if (int64_t(width) * height >= largePicturePixels) {
            ImageCache::decodeAhead(*image);
            return image;
        }
        // Small: decoded now, and a broken file is found out at once.
        if (!image->surface())
            return std::make_shared<Image>(name, nullptr, 1);
        return image;
    }
    Log::format("Image not found: %s", name.c_str());
    return std::make_shared<Image>(name, nullptr, 1);
}

}

std::shared_ptr<Image> Image::named(const std::string& name) { return named(name, Screen::scale()); }

std::shared_ptr<Image> Image::named(const std::string& name, float screenScale)
{
    auto& images = ImageCache::images();
    auto found = images.find(name);
    if (found != images.end()) {
        // Whoever looks a large picture up is about to show it: have its
        // pixels ready by the time it is drawn.
        ImageCache::decodeAhead(*found->second);
        return found->second;
    }
    auto image = load(name, screenScale);
    images.emplace(name, image);
    return image;
}

void Image::clearCache() { ImageCache::images().clear(); }

void Image::frameShown()
{
    ImageCache::forEach([](Image& image) { image.endFrame(); });
}

void Image::screenTakenAway()
{
    ImageCache::forEach([](Image& image) {
        if (image.purgeable() && image.m_onScreen && !image.m_drawn)
            image.releasePixels();
        image.m_onScreen = false;
    });
}

size_t Image::decodedBytes()
{
    size_t total = 0;
    ImageCache::forEach([&total](Image& image) { total += image.bytes(); });
    return total;
}

Image::Recording::Recording(Mode mode)
    : m_mode(mode)
    , m_outer(currentRecording)
{
    currentRecording = this;
}

Image::Recording::~Recording() { currentRecording = m_outer; }

void Image::Recording::note(const Image& image)
{
    for (const auto& noted : m_images) {
        if (noted.get() == &image)
            return;
    }
    if (auto shared = image.weak_from_this().lock())
        m_images.push_back(std::move(shared));
}

void Image::decodeAhead(const std::vector<std::shared_ptr<const Image>>& images)
{
    for (const auto& image : images) {
        if (!image->m_surface && !image->m_failed)
            const_cast<Image&>(*image).decodeInBackground();
    }
}

void Image::keepDecoded(const std::vector<std::shared_ptr<const Image>>& images)
{
    for (const auto& image : images)
        image->m_drawn = true;
}

void Image::letGo(const std::vector<std::shared_ptr<const Image>>& images)
{
    for (const auto& image : images) {
        if (!image->purgeable())
            continue;
        image->releasePixels();
        image->m_drawn = false;
        image->m_onScreen = false;
    }
}

Image::Image(std::string name, cairo_surface_t* surface, float scale)
    : m_name(std::move(name))
    , m_surface(surface)
    , m_scale(scale > 0 ? scale : 1)
    , m_empty(surface == nullptr)
    , m_opaque(surface && cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24)
{
    if (m_surface) {
        m_size = { cairo_image_surface_get_width(m_surface) / m_scale,
            cairo_image_surface_get_height(m_surface) / m_scale };
    }
}

Image::Image(std::string name, std::string path, int width, int height, float scale, bool opaque)
    : m_name(std::move(name))
    , m_path(std::move(path))
    , m_scale(scale > 0 ? scale : 1)
    , m_size { width / m_scale, height / m_scale }
    , m_empty(false)
    , m_opaque(opaque)
    , m_large(int64_t(width) * height >= largePicturePixels)
{
}

Image::~Image() { releasePixels(); }

void Image::decodeInBackground()
{
    if (isDecoded() || m_path.empty())
        return;
    m_pixels = std::async(std::launch::async, decode, m_path);
}

cairo_surface_t* Image::surface() const
{
    if (currentRecording) {
        currentRecording->note(*this);
        if (currentRecording->m_mode == Recording::Mode::Noting)
            return nullptr;
    }
    m_drawn = true;
    if (m_surface || m_failed)
        return m_surface;
    if (m_pixels.valid())
        m_surface = m_pixels.get();
    else if (!m_path.empty())
        m_surface = decode(m_path);
    else
        return nullptr;
    if (!m_surface) {
        // Said once: the file will not get better.
        m_failed = true;
        Log::format("Image %s could not be read", m_name.c_str());
    }
    return m_surface;
}

void Image::releasePixels() const
{
    if (m_pixels.valid())
        m_surface = m_pixels.get();
    if (m_surface)
        cairo_surface_destroy(m_surface);
    m_surface = nullptr;
}

void Image::endFrame()
{
    if (purgeable() && !m_drawn && m_onScreen)
        releasePixels();
    m_onScreen = m_drawn;
    m_drawn = false;
}

size_t Image::bytes() const
{
    // Being decoded: what the thread is filling in.
    if (!m_surface && m_pixels.valid())
        return static_cast<size_t>(std::lround(m_size.width * m_scale)) * std::lround(m_size.height * m_scale) * 4;
    if (!m_surface)
        return 0;
    return static_cast<size_t>(cairo_image_surface_get_stride(m_surface)) * cairo_image_surface_get_height(m_surface);
}

}
