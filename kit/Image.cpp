#include "Image.h"

#include "Log.h"
#include "Paths.h"
#include "Screen.h"

#include <cairo.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unordered_map>

namespace kit {

namespace {

// Pictures of at least this many pixels are decoded in the background: the
// screens' backgrounds, not the buttons.
constexpr int64_t backgroundDecodePixels = 256 * 256;

std::unordered_map<std::string, std::shared_ptr<Image>>& cache()
{
    static std::unordered_map<std::string, std::shared_ptr<Image>> images;
    return images;
}

// Width and height from a PNG file's header; false when it is not a PNG.
bool readHeader(const std::string& path, int& width, int& height)
{
    std::ifstream file(path, std::ios::binary);
    unsigned char header[24];
    if (!file.read(reinterpret_cast<char*>(header), sizeof header))
        return false;
    static const unsigned char signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (!std::equal(signature, signature + 8, header) || !std::equal(header + 12, header + 16, "IHDR"))
        return false;
    auto big = [&header](int at) {
        return (uint32_t(header[at]) << 24) | (uint32_t(header[at + 1]) << 16) | (uint32_t(header[at + 2]) << 8)
            | uint32_t(header[at + 3]);
    };
    uint32_t w = big(16), h = big(20);
    if (w == 0 || h == 0 || w > 32767 || h > 32767)
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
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
        std::error_code error;
        if (!std::filesystem::is_regular_file(path, error))
            continue;
        int width = 0, height = 0;
        if (!readHeader(path, width, height)) {
            Log::format("Image %s could not be read: not a PNG file", path.c_str());
            return std::make_shared<Image>(name, nullptr, 1);
        }
        if (int64_t(width) * height >= backgroundDecodePixels) {
            return std::make_shared<Image>(
                name, std::async(std::launch::async, decode, path), width, height, candidate.scale);
        }
        if (cairo_surface_t* surface = decode(path))
            return std::make_shared<Image>(name, surface, candidate.scale);
        Log::format("Image %s could not be read", path.c_str());
        return std::make_shared<Image>(name, nullptr, 1);
    }
    Log::format("Image not found: %s", name.c_str());
    return std::make_shared<Image>(name, nullptr, 1);
}

}

std::shared_ptr<Image> Image::named(const std::string& name) { return named(name, Screen::scale()); }

std::shared_ptr<Image> Image::named(const std::string& name, float screenScale)
{
    auto& images = cache();
    auto found = images.find(name);
    if (found != images.end())
        return found->second;
    auto image = load(name, screenScale);
    images.emplace(name, image);
    return image;
}

void Image::clearCache() { cache().clear(); }

Image::Image(std::string name, cairo_surface_t* surface, float scale)
    : m_name(std::move(name))
    , m_surface(surface)
    , m_scale(scale > 0 ? scale : 1)
{
    if (m_surface) {
        m_size = { cairo_image_surface_get_width(m_surface) / m_scale,
            cairo_image_surface_get_height(m_surface) / m_scale };
    }
}

Image::Image(std::string name, std::future<cairo_surface_t*> pixels, int width, int height, float scale)
    : m_name(std::move(name))
    , m_pixels(std::move(pixels))
    , m_scale(scale > 0 ? scale : 1)
    , m_size { width / m_scale, height / m_scale }
{
}

Image::~Image()
{
    if (m_pixels.valid())
        m_surface = m_pixels.get();
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

cairo_surface_t* Image::surface() const
{
    if (m_pixels.valid()) {
        m_surface = m_pixels.get();
        if (!m_surface)
            Log::format("Image %s could not be read", m_name.c_str());
    }
    return m_surface;
}

}
