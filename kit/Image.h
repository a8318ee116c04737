#pragma once

#include "Geometry.h"

#include <future>
#include <memory>
#include <string>

#include <cairo.h>

namespace kit {

// A picture from the resource folder. Images come through one cache, one
// shared object per name, so comparing two images is an identity test.
// Large pictures are decoded on a thread of their own: their size comes from
// the file's header at once, and the first use of the pixels waits for them,
// so that loading a screen does not stop for each background.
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
    // A picture being decoded: `pixels` gives its surface (or null when the
    // file turns out unreadable); width and height are the file's.
    Image(std::string name, std::future<cairo_surface_t*> pixels, int width, int height, float scale);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    const std::string& name() const { return m_name; }
    // In points.
    Size size() const { return m_size; }
    // A file whose header was fine but whose pixels are not stays non-empty
    // and draws nothing.
    bool isEmpty() const { return m_surface == nullptr && !m_pixels.valid(); }
    // The pixels, waiting for the decoding when it is still going on.
    cairo_surface_t* surface() const;
    float scale() const { return m_scale; }

private:
    std::string m_name;
    mutable cairo_surface_t* m_surface { nullptr };
    mutable std::future<cairo_surface_t*> m_pixels;
    float m_scale { 1 };
    Size m_size;
};

}
