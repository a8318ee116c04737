#include "GraphicsContext.h"

#include "Image.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <memory>
#include <pango/pangocairo.h>
#include <string_view>
#include <thread>
#include <unordered_map>

#if defined(__SANITIZE_ADDRESS__)
// fontconfig keeps the font sets Pango asks it for until the process ends,
// with no way to hand them back; the leak checker would report them at exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif

namespace kit {

namespace {

// Text layout state shared by every context: one Pango context over the
// cairo font map, font descriptions per face and laid-out text kept between
// frames, so a frame that shows the same labels lays nothing out again.
class TextCache {
public:
    static TextCache& shared()
    {
        Holder& holder = holding();
        if (holder.warmUp.joinable())
            holder.warmUp.join();
        if (!holder.cache)
            holder.cache.reset(new TextCache);
        return *holder.cache;
    }

    // Builds the cache on a thread of its own and has it load the system
    // faces and lay out and draw a sample: reading the font configuration,
    // matching the faces and rasterising the first glyphs then overlap the
    // window's opening. The first use on the main thread waits for it; until
    // then the main thread touches no Pango object.
    static void prepare()
    {
        Holder& holder = holding();
        if (holder.cache || holder.warmUp.joinable())
            return;
        holder.warmUp = std::thread([&holder] {
            std::unique_ptr<TextCache> cache(new TextCache);
            cache->warm();
            holder.cache = std::move(cache);
        });
    }

    PangoContext* context() const { return m_context; }

    PangoFontDescription* description(const Font& font, float size)
    {
        FaceKey key { font.family, font.bold };
        auto found = m_faces.find(key);
        PangoFontDescription* description;
        if (found != m_faces.end()) {
            description = found->second;
        } else {
            description = pango_font_description_new();
            // A family list: the named face first, then a sans face that is
            // always there, so text never falls to a random font.
            std::string families = font.family + ",Nimbus Sans,DejaVu Sans,sans-serif";
            pango_font_description_set_family(description, families.c_str());
            pango_font_description_set_weight(description, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
            m_faces.emplace(std::move(key), description);
        }
        // Sizes are in points of user space, whatever the backing scale.
        pango_font_description_set_absolute_size(description, std::max(size, 0.5f) * PANGO_SCALE);
        return description;
    }

    struct LayoutKey {
        std::string text;
        std::string family;
        bool bold { false };
        float size { 0 };
        float width { 0 };
        float height { 0 };
        int lines { 1 };
        TextAlignment alignment { TextAlignment::Left };
        bool shrink { false };
        float minimumSize { 0 };
        bool operator==(const LayoutKey&) const = default;
    };

    // The laid-out text for a style, from the cache when it was drawn before:
    // a label that did not change costs no layout work, shrinking included.
    PangoLayout* layout(const std::string& text, const GraphicsContext::TextStyle& style, float width, float height)
    {
        int lines = std::max(0, style.numberOfLines);
        bool shrink = style.shrinkToFit && lines == 1;
        m_probe.text.assign(text);
        m_probe.family.assign(style.font.family);
        m_probe.bold = style.font.bold;
        m_probe.size = style.font.size;
        m_probe.width = width;
        m_probe.height = height;
        m_probe.lines = lines;
        m_probe.alignment = style.alignment;
        m_probe.shrink = shrink;
        m_probe.minimumSize = shrink ? style.minimumFontSize : 0;
        auto found = m_layouts.find(m_probe);
        if (found != m_layouts.end())
            return found->second;
        // A crude bound on memory: texts that change every frame (a clock)
        // would otherwise pile up.
        if (m_layouts.size() >= maximumLayouts)
            clearLayouts();
        float size = style.font.size;
        if (shrink)
            size = GraphicsContext::fittingFontSize(text, style.font, width, style.minimumFontSize);
        PangoLayout* layout = pango_layout_new(m_context);
        configure(layout, text, style.font, size, width, height, lines, style.alignment);
        m_layouts.emplace(m_probe, layout);
        return layout;
    }

    // A layout for measuring only; valid until the next call.
    PangoLayout* scratch(const std::string& text, const Font& font, float size, float width, int lines)
    {
        configure(m_scratch, text, font, size, width, -1, lines, TextAlignment::Left);
        return m_scratch;
    }

    static Size logicalSize(PangoLayout* layout)
    {
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        return { static_cast<float>(logical.width) / PANGO_SCALE, static_cast<float>(logical.height) / PANGO_SCALE };
    }

private:
    static constexpr size_t maximumLayouts = 256;

    struct Holder {
        std::unique_ptr<TextCache> cache;
        std::thread warmUp;
        ~Holder()
        {
            if (warmUp.joinable())
                warmUp.join();
        }
    };
    static Holder& holding()
    {
        static Holder instance;
        return instance;
    }

    void warm()
    {
        // The faces and sizes the first screens use, with every letter a
        // title may hold, rasterised at the window's 2x.
        static const char sample[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 +-=:%.,'?!";
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 16, 16);
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, 2, 2);
        for (const Font& font : { Font::boldSystemFont(15), Font::systemFont(20), Font::systemFont(17) }) {
            PangoLayout* layout = scratch(sample, font, font.size, -1, 1);
            cairo_move_to(cr, 0, 0);
            pango_cairo_show_layout(cr, layout);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }

    struct FaceKey {
        std::string family;
        bool bold { false };
        bool operator==(const FaceKey&) const = default;
    };
    struct FaceHash {
        size_t operator()(const FaceKey& key) const { return std::hash<std::string> {}(key.family) ^ key.bold; }
    };
    struct LayoutHash {
        size_t operator()(const LayoutKey& key) const
        {
            size_t h = std::hash<std::string> {}(key.text);
            auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
            mix(std::hash<std::string> {}(key.family));
            mix(std::hash<float> {}(key.size));
            mix(std::hash<float> {}(key.width));
            mix(std::hash<float> {}(key.height));
            mix(std::hash<float> {}(key.minimumSize));
            mix(static_cast<size_t>(key.lines) * 16 + static_cast<size_t>(key.alignment) * 4 + key.bold * 2
                + key.shrink);
            return h;
        }
    };

public:
    TextCache()
    {
        // A font map of our own rather than the thread's default one: the
        // cache may be built on another thread than the one drawing.
        m_fontMap = pango_cairo_font_map_new();
        m_context = pango_font_map_create_context(m_fontMap);
        // Unhinted outlines and metrics: text lays out the same at 1x and 2x,
        // and grey antialiasing survives the window's scaling.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        pango_cairo_context_set_font_options(m_context, options);
        cairo_font_options_destroy(options);
        m_scratch = pango_layout_new(m_context);
    }

    ~TextCache()
    {
        clearLayouts();
        g_object_unref(m_scratch);
        for (auto& face : m_faces)
            pango_font_description_free(face.second);
        g_object_unref(m_context);
        g_object_unref(m_fontMap);
    }

private:
    void clearLayouts()
    {
        for (auto& entry : m_layouts)
            g_object_unref(entry.second);
        m_layouts.clear();
    }

    void configure(PangoLayout* layout, const std::string& text, const Font& font, float size, float width,
        float height, int lines, TextAlignment alignment)
    {
        pango_layout_set_font_description(layout, description(font, size));
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        pango_layout_set_width(layout, width > 0 ? static_cast<int>(width * PANGO_SCALE) : -1);
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        if (width <= 0) {
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
            pango_layout_set_height(layout, -1);
        } else if (lines == 0) {
            // As many lines as fit the height, the last one cut with an ellipsis.
            pango_layout_set_ellipsize(layout, height > 0 ? PANGO_ELLIPSIZE_END : PANGO_ELLIPSIZE_NONE);
            pango_layout_set_height(layout, height > 0 ? static_cast<int>(height * PANGO_SCALE) : -1);
        } else {
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
            pango_layout_set_height(layout, -lines);
        }
        PangoAlignment pangoAlignment = PANGO_ALIGN_LEFT;
        if (alignment == TextAlignment::Center)
            pangoAlignment = PANGO_ALIGN_CENTER;
        else if (alignment == TextAlignment::Right)
            pangoAlignment = PANGO_ALIGN_RIGHT;
        pango_layout_set_alignment(layout, pangoAlignment);
    }

    PangoFontMap* m_fontMap { nullptr };
    PangoContext* m_context { nullptr };
    PangoLayout* m_scratch { nullptr };
    std::unordered_map<FaceKey, PangoFontDescription*, FaceHash> m_faces;
    std::unordered_map<LayoutKey, PangoLayout*, LayoutHash> m_layouts;
    LayoutKey m_probe;
};

bool finite(float v) { return std::isfinite(v); }

double unit(float v) { return std::isfinite(v) ? std::clamp(static_cast<double>(v), 0.0, 1.0) : 0.0; }

// A view that turns away in a flip squashes its text a little more at every
// frame, and cairo would make a new font for every squash, rasterise its
// glyphs again and keep them all (some 1.4 MB a flip). The text is drawn
// upright instead, at the scale it has unsquashed (the fonts and glyphs the
// screen already uses), into a mask that the squash is applied to.
void drawSquashedText(cairo_t* target, PangoLayout* layout, double x, double y, double scale)
{
    PangoRectangle ink;
    pango_layout_get_extents(layout, &ink, nullptr);
    if (!(scale > 0) || !std::isfinite(scale) || ink.width <= 0 || ink.height <= 0)
        return;
    // In pixels of the upright text, with a pixel to spare around the ink.
    double left = std::floor(ink.x * scale / PANGO_SCALE) - 1;
    double top = std::floor(ink.y * scale / PANGO_SCALE) - 1;
    int width = static_cast<int>(std::ceil((ink.x + ink.width) * scale / PANGO_SCALE) - left) + 1;
    int height = static_cast<int>(std::ceil((ink.y + ink.height) * scale / PANGO_SCALE) - top) + 1;
    if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
        return;
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* cr = cairo_create(mask);
    cairo_translate(cr, -left, -top);
    cairo_scale(cr, scale, scale);
    cairo_move_to(cr, 0, 0);
    pango_cairo_show_layout(cr, layout);
    cairo_destroy(cr);
    cairo_translate(target, x, y);
    cairo_scale(target, 1 / scale, 1 / scale);
    cairo_mask_surface(target, mask, left, top);
    cairo_surface_destroy(mask);
}

// cairo_rectangle, fills and clips consume the current path; the dial's path
// calls expect a helper to leave a path under construction alone.
class PathKeeper {
public:
    explicit PathKeeper(cairo_t* cr)
        : m_cr(cr)
    {
        if (cairo_has_current_point(cr)) {
            m_path = cairo_copy_path(cr);
            cairo_new_path(cr);
        }
    }
    ~PathKeeper()
    {
        if (m_path) {
            cairo_new_path(m_cr);
            cairo_append_path(m_cr, m_path);
            cairo_path_destroy(m_path);
        }
    }
    PathKeeper(const PathKeeper&) = delete;
    PathKeeper& operator=(const PathKeeper&) = delete;

private:
    cairo_t* m_cr;
    cairo_path_t* m_path { nullptr };
};

void rectangle(cairo_t* cr, const Rect& rect) { cairo_rectangle(cr, rect.x(), rect.y(), rect.width(), rect.height()); }

bool usable(const Rect& rect)
{
    return finite(rect.x()) && finite(rect.y()) && finite(rect.width()) && finite(rect.height()) && !rect.isEmpty();
}

}

GraphicsContext::GraphicsContext(cairo_t* cr)
    : m_cr(cr)
{
}

void GraphicsContext::save() { cairo_save(m_cr); }

void GraphicsContext::restore() { cairo_restore(m_cr); }

void GraphicsContext::translate(float x, float y)
{
    if (finite(x) && finite(y))
        cairo_translate(m_cr, x, y);
}

void GraphicsContext::concat(const AffineTransform& t)
{
    double det = static_cast<double>(t.a) * t.d - static_cast<double>(t.b) * t.c;
    if (!std::isfinite(det) || !finite(t.tx) || !finite(t.ty) || std::fabs(det) < 1e-12) {
        // A squashed-flat transform (the middle of a flip) shows nothing; a
        // singular matrix would put the cairo context into an error state
        // for the rest of the frame, so clip everything away instead.
        PathKeeper keep(m_cr);
        cairo_rectangle(m_cr, 0, 0, 0, 0);
        cairo_clip(m_cr);
        return;
    }
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, t.a, t.b, t.c, t.d, t.tx, t.ty);
    cairo_transform(m_cr, &matrix);
}

void GraphicsContext::clip(const Rect& rect)
{
    PathKeeper keep(m_cr);
    if (usable(rect))
        rectangle(m_cr, rect);
    else
        cairo_rectangle(m_cr, 0, 0, 0, 0);
    cairo_clip(m_cr);
}

void GraphicsContext::beginViewContent(const Color& background)
{
    m_sharedSurface = true;
    m_layerTouched = false;
    m_layerBackground = background;
}

void GraphicsContext::endViewContent()
{
    m_sharedSurface = false;
    m_layerTouched = false;
}

void GraphicsContext::clearRect(const Rect& rect)
{
    if (!usable(rect))
        return;
    // The view's own layer is still empty: clearing it changes nothing.
    if (m_sharedSurface && !m_layerTouched)
        return;
    PathKeeper keep(m_cr);
    cairo_save(m_cr);
    cairo_set_operator(m_cr, CAIRO_OPERATOR_CLEAR);
    rectangle(m_cr, rect);
    cairo_fill(m_cr);
    if (m_sharedSurface && !m_layerBackground.isClear()) {
        // FIXME: this also clears what lies beneath the view; only the
        // view's background colour is put back.
        cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
        setFillColor(m_layerBackground);
        rectangle(m_cr, rect);
        cairo_fill(m_cr);
    }
    cairo_restore(m_cr);
}

void GraphicsContext::setFillColor(float r, float g, float b, float a)
{
    cairo_set_source_rgba(m_cr, unit(r), unit(g), unit(b), unit(a));
}

void GraphicsContext::setFillColor(const Color& color) { setFillColor(color.r, color.g, color.b, color.a); }

void GraphicsContext::moveTo(float x, float y)
{
    if (finite(x) && finite(y))
        cairo_move_to(m_cr, x, y);
}

void GraphicsContext::addArc(float x, float y, float radius, float startAngle, float endAngle, int clockwise)
{
    if (!finite(x) || !finite(y) || !finite(radius) || !finite(startAngle) || !finite(endAngle) || radius <= 0)
        return;
    if (clockwise == 0)
        cairo_arc(m_cr, x, y, radius, startAngle, endAngle);
    else
        cairo_arc_negative(m_cr, x, y, radius, startAngle, endAngle);
}

void GraphicsContext::closePath()
{
    if (cairo_has_current_point(m_cr))
        cairo_close_path(m_cr);
}

void GraphicsContext::fillPath()
{
    touch();
    cairo_fill(m_cr);
}

void GraphicsContext::fillRect(const Rect& rect)
{
    if (!usable(rect))
        return;
    touch();
    PathKeeper keep(m_cr);
    rectangle(m_cr, rect);
    cairo_fill(m_cr);
}

void GraphicsContext::fillRoundedRect(const Rect& rect, float radius)
{
    if (!usable(rect))
        return;
    float r = finite(radius) ? std::clamp(radius, 0.0f, std::min(rect.width(), rect.height()) / 2) : 0;
    if (r <= 0) {
        fillRect(rect);
        return;
    }
    touch();
    PathKeeper keep(m_cr);
    double left = rect.x(), top = rect.y(), right = rect.maxX(), bottom = rect.maxY();
    cairo_new_sub_path(m_cr);
    cairo_arc(m_cr, right - r, top + r, r, -M_PI / 2, 0);
    cairo_arc(m_cr, right - r, bottom - r, r, 0, M_PI / 2);
    cairo_arc(m_cr, left + r, bottom - r, r, M_PI / 2, M_PI);
    cairo_arc(m_cr, left + r, top + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(m_cr);
    cairo_fill(m_cr);
}

void GraphicsContext::drawImage(const Image& image, const Rect& rect, float alpha)
{
    if (image.isEmpty() || !usable(rect) || !(alpha > 0))
        return;
    cairo_surface_t* surface = image.surface();
    if (!surface)
        return;
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    if (width <= 0 || height <= 0)
        return;
    touch();
    PathKeeper keep(m_cr);
    cairo_save(m_cr);
    cairo_translate(m_cr, rect.x(), rect.y());
    cairo_scale(m_cr, rect.width() / width, rect.height() / height);
    cairo_set_source_surface(m_cr, surface, 0, 0);
    cairo_pattern_t* pattern = cairo_get_source(m_cr);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    // Pad, so that the filter does not fade the picture's own edges.
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_rectangle(m_cr, 0, 0, width, height);
    if (alpha >= 1) {
        cairo_fill(m_cr);
    } else {
        cairo_clip(m_cr);
        cairo_paint_with_alpha(m_cr, alpha);
    }
    cairo_restore(m_cr);
}

void GraphicsContext::prepareText() { TextCache::prepare(); }

float GraphicsContext::fittingFontSize(const std::string& text, const Font& font, float width, float minimumSize)
{
    float size = font.size;
    if (!(width > 0) || !(size > 0))
        return size;
    auto& cache = TextCache::shared();
    float natural = TextCache::logicalSize(cache.scratch(text, font, size, -1, 1)).width;
    if (natural <= width)
        return size;
    float floor = minimumSize > 0 ? std::min(minimumSize, size) : std::min(minimumShrinkSize, size);
    // Widths grow almost linearly with the size of unhinted text: start from
    // the proportional guess and step down until it fits.
    float fitted = std::max(floor, std::floor(size * width / natural * 4) / 4);
    while (fitted > floor && TextCache::logicalSize(cache.scratch(text, font, fitted, -1, 1)).width > width)
        fitted = std::max(floor, fitted - 0.25f);
    return fitted;
}

void GraphicsContext::drawText(const std::string& text, const Rect& rect, const TextStyle& style)
{
    if (text.empty() || !usable(rect) || style.color.isClear())
        return;
    // The Pango context keeps its identity matrix: with unhinted metrics the
    // layout does not depend on the scale, and telling Pango about every
    // view's matrix would throw all cached layouts away at each call.
    PangoLayout* layout = TextCache::shared().layout(text, style, rect.width(), rect.height());
    Size laidOut = TextCache::logicalSize(layout);

    touch();
    PathKeeper keep(m_cr);
    cairo_save(m_cr);
    cairo_set_source_rgba(m_cr, unit(style.color.r), unit(style.color.g), unit(style.color.b), unit(style.color.a));
    double top = rect.y() + (rect.height() - laidOut.height) / 2;
    cairo_matrix_t matrix;
    cairo_get_matrix(m_cr, &matrix);
    if (matrix.xy != 0 || matrix.yx != 0 || matrix.xx != matrix.yy) {
        double scale = std::max(std::hypot(matrix.xx, matrix.yx), std::hypot(matrix.xy, matrix.yy));
        drawSquashedText(m_cr, layout, rect.x(), top, scale);
    } else {
        cairo_move_to(m_cr, rect.x(), top);
        pango_cairo_show_layout(m_cr, layout);
    }
    cairo_restore(m_cr);
}

Size GraphicsContext::measureText(const std::string& text, const Font& font, float width, int numberOfLines)
{
    int lines = std::max(0, numberOfLines);
    PangoLayout* layout = TextCache::shared().scratch(text, font, font.size, lines == 1 ? -1 : width, lines);
    return TextCache::logicalSize(layout);
}

}
