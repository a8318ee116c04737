#pragma once

#include "Geometry.h"

#include <memory>
#include <string>

#include <cairo.h>

namespace kit {

// A picture from the resource folder. Images come through one cache, one
// shared object per name, so comparing two images is an identity test.
class Image {
public:
    // "button.png" -> resources/images/button@2x.png on a 2x screen, else
    // button.png. A missing file gives an empty image (size 0, draws nothing),
    // still one shared object per name.
    static std::shared_ptr<Image> named(const std::string& name);
    // The same lookup for a given screen scale (the first lookup of a name
    // decides which file it keeps).
    static std::shared_ptr<Image> named(const std::string& name, float screenScale);
    // Forgets the cache (tests that change the resource folder or scale).
    static void clearCache();

    // Takes ownership of surface (may be null: an empty image).
    Image(std::string name, cairo_surface_t* surface, float scale);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    const std::string& name() const { return m_name; }
    // In points.
    Size size() const { return m_size; }
    bool isEmpty() const { return m_surface == nullptr; }
    cairo_surface_t* surface() const { return m_surface; }
    float scale() const { return m_scale; }

private:
    std::string m_name;
    cairo_surface_t* m_surface { nullptr };
    float m_scale { 1 };
    Size m_size;
};

}
