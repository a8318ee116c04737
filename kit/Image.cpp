#include "Image.h"

#include "Log.h"
#include "Paths.h"
#include "Screen.h"

#include <cairo.h>
#include <filesystem>
#include <unordered_map>

namespace kit {

namespace {

std::unordered_map<std::string, std::shared_ptr<Image>>& cache()
{
    static std::unordered_map<std::string, std::shared_ptr<Image>> images;
    return images;
}

cairo_surface_t* loadPNG(const std::string& path, bool& found)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return nullptr;
    found = true;
    cairo_surface_t* surface = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        Log::format(
            "Image %s could not be read: %s", path.c_str(), cairo_status_to_string(cairo_surface_status(surface)));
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
    bool found = false;
    for (auto& candidate : candidates) {
        if (candidate.file.empty())
            continue;
        if (cairo_surface_t* surface = loadPNG(folder + candidate.file, found))
            return std::make_shared<Image>(name, surface, candidate.scale);
    }
    // A file that was there but unreadable has been reported already.
    if (!found)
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

Image::~Image()
{
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

}
