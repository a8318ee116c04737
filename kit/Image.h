#pragma once

#include "Geometry.h"

#include <future>
#include <memory>
#include <string>
#include <vector>

#include <cairo.h>

namespace kit {

// A picture from the resource folder. Images come through one cache, one
// shared object per name for the whole run, so comparing two images is an
// identity test.
//
// No picture read from a file is kept decoded off screen: one that was drawn
// in an earlier frame and not in the last one gives its pixels up, and
// decodes them again when it is next drawn. Small ones (the buttons) are
// decoded when first looked up, so that a broken file is found out at once.
//
// Large pictures (the screens' backgrounds) are decoded on a thread of their
// own when they are looked up while no other large picture is on screen (at
// launch): their size comes from the file's header at once, and the first use
// of the pixels waits for them. Looked up while another screen shows its own,
// they are decoded when first drawn, so that two screens' backgrounds are
// not held at once.
//
// A tall picture can come cut into strips at build time (name@2x.png with
// name@2x.strip0.png, name@2x.strip1.png, ... top to bottom): strips() then
// gives them, so that a view can draw and keep only the part on screen. The
// whole picture is decoded only if its own pixels are asked for.
class Image : public std::enable_shared_from_this<Image> {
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
    // To be called each time a frame has been shown: pictures that left the
    // screen with it give up their pixels.
    static void frameShown();
    // The screen that showed the last frame's pictures has been taken away
    // (half way through a flip): they give up their pixels now, before the
    // next screen's are decoded, rather than after the next frame.
    static void screenTakenAway();
    // Bytes of decoded pixels the cache's pictures hold at this moment,
    // counting those being decoded.
    static size_t decodedBytes();

    // While one lives, the pictures drawn are noted in it: what a drawing
    // kept for later was made from. Ahead of a screen's first frame, a
    // recording that notes only takes them down without drawing them, for
    // decodeAhead() to have them ready for that frame.
    class Recording {
    public:
        enum class Mode {
            Drawing,
            Noting
        };
        explicit Recording(Mode mode = Mode::Drawing);
        ~Recording();
        Recording(const Recording&) = delete;
        Recording& operator=(const Recording&) = delete;
        std::vector<std::shared_ptr<const Image>> take() { return std::move(m_images); }

    private:
        friend class Image;
        void note(const Image& image);
        Mode m_mode;
        Recording* m_outer;
        std::vector<std::shared_ptr<const Image>> m_images;
    };
    // Has these pictures decoded on threads of their own, those not decoded
    // or on their way already.
    static void decodeAhead(const std::vector<std::shared_ptr<const Image>>& images);
    // A kept drawing of these pictures was shown in this frame: they count
    // as drawn, and keep their pixels.
    static void keepDecoded(const std::vector<std::shared_ptr<const Image>>& images);
    // A kept drawing of these pictures is all that shows of them: they give
    // their pixels up now.
    static void letGo(const std::vector<std::shared_ptr<const Image>>& images);

    // Takes ownership of surface (may be null: an empty image). Its pixels
    // are kept for good: there is no file to decode them from again.
    Image(std::string name, cairo_surface_t* surface, float scale);
    // A picture in a PNG file whose header gave width and height (and said
    // whether it is opaque), decoded when its pixels are first asked for.
    Image(std::string name, std::string path, int width, int height, float scale, bool opaque = false);
    ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    const std::string& name() const { return m_name; }
    // In points.
    Size size() const { return m_size; }
    // A file whose header was fine but whose pixels are not stays non-empty
    // and draws nothing.
    bool isEmpty() const { return m_empty; }
    // Every pixel of it is opaque (a picture with no alpha channel), as the
    // file's header says: known without decoding it.
    bool isOpaque() const { return m_opaque; }
    // Its pixels could not be read: it draws nothing.
    bool hasFailed() const { return m_failed; }
    // The pixels, decoding them (or waiting for their decoding) when needed;
    // null when they cannot be read. Asking for them counts as drawing the
    // picture in the current frame.
    cairo_surface_t* surface() const;
    // Whether the pixels are decoded now (or being decoded).
    bool isDecoded() const { return m_surface || m_pixels.valid(); }
    float scale() const { return m_scale; }

    struct Strip {
        // The part of the picture it stands for, in points.
        Rect frame;
        // Where its image goes: a row of pixels more above and below, from
        // its neighbours, so that drawn at a fraction of a pixel (clipped to
        // `frame`) its edges blend as the whole picture's rows do.
        Rect imageFrame;
        std::shared_ptr<Image> image;
    };
    // Top to bottom; empty for a picture that does not come in strips.
    const std::vector<Strip>& strips() const { return m_strips; }

private:
    friend struct ImageCache;
    void decodeInBackground();
    void endFrame();
    void releasePixels() const;
    // Its pixels can be given up: there is a file to decode them from again.
    bool purgeable() const { return !m_path.empty(); }
    size_t bytes() const;

    std::string m_name;
    std::string m_path;
    mutable cairo_surface_t* m_surface { nullptr };
    mutable std::future<cairo_surface_t*> m_pixels;
    float m_scale { 1 };
    Size m_size;
    bool m_empty { true };
    bool m_opaque { false };
    // A screen's background or larger: decoded ahead, on a thread of its own.
    bool m_large { false };
    mutable bool m_failed { false };
    // Drawn since the last frame shown, and drawn in an earlier frame.
    mutable bool m_drawn { false };
    mutable bool m_onScreen { false };
    std::vector<Strip> m_strips;
};

}
