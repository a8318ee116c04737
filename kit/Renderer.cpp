#include "Renderer.h"

#include "GraphicsContext.h"
#include "Image.h"
#include "ImageView.h"
#include "Log.h"
#include "RunLoop.h"
#include "Screen.h"
#include "View.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <memory>
#include <typeinfo>
#include <vector>

namespace kit::Renderer {

namespace {

// A rectangle in device pixels.
struct Box {
    double x1 { INFINITY }, y1 { INFINITY }, x2 { -INFINITY }, y2 { -INFINITY };
    bool isEmpty() const { return !(x2 > x1 && y2 > y1); }
    void add(double x, double y)
    {
        x1 = std::min(x1, x);
        y1 = std::min(y1, y);
        x2 = std::max(x2, x);
        y2 = std::max(y2, y);
    }
    void add(const Box& other)
    {
        if (other.isEmpty())
            return;
        x1 = std::min(x1, other.x1);
        y1 = std::min(y1, other.y1);
        x2 = std::max(x2, other.x2);
        y2 = std::max(y2, other.y2);
    }
    void intersect(const Box& other)
    {
        x1 = std::max(x1, other.x1);
        y1 = std::max(y1, other.y1);
        x2 = std::min(x2, other.x2);
        y2 = std::min(y2, other.y2);
    }
    double area() const { return isEmpty() ? 0 : (x2 - x1) * (y2 - y1); }
    bool contains(const Box& other) const
    {
        return !isEmpty() && x1 <= other.x1 && y1 <= other.y1 && x2 >= other.x2 && y2 >= other.y2;
    }
};

bool invertible(const AffineTransform& t)
{
    double det = static_cast<double>(t.a) * t.d - static_cast<double>(t.b) * t.c;
    return std::isfinite(det) && std::fabs(det) >= 1e-12 && std::isfinite(t.tx) && std::isfinite(t.ty);
}

// The matrix that maps a view's bounds coordinates to the device, from its
// parent's: its centre in the parent, the transform about the centre, then
// the bounds' origin at the top left.
cairo_matrix_t placement(const View::Presentation& p, const cairo_matrix_t& parent)
{
    cairo_matrix_t m = parent;
    cairo_matrix_translate(&m, p.center.x, p.center.y);
    if (!p.transform.isIdentity()) {
        cairo_matrix_t t;
        cairo_matrix_init(
            &t, p.transform.a, p.transform.b, p.transform.c, p.transform.d, p.transform.tx, p.transform.ty);
        cairo_matrix_multiply(&m, &t, &m);
    }
    cairo_matrix_translate(&m, -p.bounds.width() / 2.0 - p.bounds.x(), -p.bounds.height() / 2.0 - p.bounds.y());
    return m;
}

Box deviceBox(const Rect& rect, const cairo_matrix_t& m)
{
    Box box;
    double xs[2] = { rect.x(), rect.maxX() }, ys[2] = { rect.y(), rect.maxY() };
    for (double x : xs) {
        for (double y : ys) {
            double dx = x, dy = y;
            cairo_matrix_transform_point(&m, &dx, &dy);
            box.add(dx, dy);
        }
    }
    return box;
}

bool drawsNothing(const View& view)
{
    const View::Presentation& p = view.presentation();
    return view.isHidden() || !(p.alpha > 0.0f) || (!p.transform.isIdentity() && !invertible(p.transform));
}

// Where a view and its subviews can draw, in device pixels: their bounds,
// cut by the views that clip.
Box extents(const View& view, const cairo_matrix_t& parent)
{
    Box box;
    if (drawsNothing(view))
        return box;
    const View::Presentation& p = view.presentation();
    cairo_matrix_t m = placement(p, parent);
    Box own = deviceBox(p.bounds, m);
    box.add(own);
    for (const auto& subview : view.subviews()) {
        if (subview)
            box.add(extents(*subview, m));
    }
    if (view.clipsToBounds() || view.flattening() != View::Flattening::Off)
        box.intersect(own);
    return box;
}

size_t surfaceBytes(cairo_surface_t* surface)
{
    return surface
        ? static_cast<size_t>(cairo_image_surface_get_stride(surface)) * cairo_image_surface_get_height(surface)
        : 0;
}

// A layer's size: the screen's width and as many rows as this many pixels
// make (120 rows of a 640-pixel screen, 300 KB, where a whole screen takes
// 2.4 MB).
constexpr int layerPixels = 640 * 120;

// A rectangle that a view and its subviews paint opaquely, all of it: an
// opaque background colour or opaque picture at full alpha, with nothing but
// moves and scales between it and `parent`'s space. The largest such one
// found, or an empty box.
Box opaqueArea(const View& view, const cairo_matrix_t& parent)
{
    Box best;
    const View::Presentation& p = view.presentation();
    if (drawsNothing(view) || p.alpha < 1.0f)
        return best;
    cairo_matrix_t m = placement(p, parent);
    if (m.xy != 0 || m.yx != 0)
        return best;
    Box own = deviceBox(p.bounds, m);
    if (p.backgroundColor.a >= 1.0f)
        best = own;
    if (typeid(view) == typeid(ImageView)) {
        // An image view draws its picture over all of its bounds.
        const auto& image = static_cast<const ImageView&>(view).image();
        if (image && image->isOpaque() && !image->isEmpty() && !image->hasFailed())
            best = own;
    }
    bool clips = view.clipsToBounds() || view.flattening() != View::Flattening::Off;
    // Inside its own bounds, nothing within can cover more.
    if (clips && !best.isEmpty())
        return best;
    for (const auto& subview : view.subviews()) {
        if (!subview)
            continue;
        Box area = opaqueArea(*subview, m);
        if (clips)
            area.intersect(own);
        if (area.area() > best.area())
            best = area;
    }
    return best;
}

// Offscreen layers for translucent views, one per nesting depth, kept from
// frame to frame while frames use them. A layer holds a band of the view at
// most `layerPixels` large; a larger view is drawn through it band by band.
// A layer that a frame did not use goes with it.
class Layers {
public:
    static Layers& shared()
    {
        static Layers layers;
        return layers;
    }
    cairo_surface_t* layer(size_t depth, int width, int height)
    {
        if (m_layers.size() <= depth)
            m_layers.resize(depth + 1);
        Layer& entry = m_layers[depth];
        cairo_surface_t*& surface = entry.surface;
        if (surface
            && (cairo_image_surface_get_width(surface) != width || cairo_image_surface_get_height(surface) != height)) {
            cairo_surface_destroy(surface);
            surface = nullptr;
        }
        if (!surface)
            surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
        entry.used = true;
        return surface;
    }
    ~Layers() { release(); }
    size_t bytes() const
    {
        size_t total = 0;
        for (const auto& entry : m_layers)
            total += surfaceBytes(entry.surface);
        return total;
    }
    void beginFrame()
    {
        for (auto& entry : m_layers)
            entry.used = false;
    }
    void endFrame()
    {
        for (auto& entry : m_layers) {
            if (!entry.used)
                drop(entry);
        }
    }
    void release()
    {
        for (auto& entry : m_layers)
            drop(entry);
    }

private:
    struct Layer {
        cairo_surface_t* surface { nullptr };
        bool used { false };
    };
    static void drop(Layer& entry)
    {
        if (entry.surface)
            cairo_surface_destroy(entry.surface);
        entry.surface = nullptr;
    }
    std::vector<Layer> m_layers;
};

// The pictures of flattened views (a screen in a flip), one each, kept from
// frame to frame while frames show them. A picture that a frame did not show
// goes with it.
class Pictures {
public:
    struct Picture {
        const View* view { nullptr };
        cairo_surface_t* surface { nullptr };
        // The images it was drawn from, while they are kept decoded.
        std::vector<std::shared_ptr<const Image>> sources;
        bool leaving { false };
        // A leaving view's picture that let its sources go: it stands still
        // from then on, whatever changes inside.
        bool standsStill { false };
        bool used { false };
    };
    static Pictures& shared()
    {
        static Pictures pictures;
        return pictures;
    }
    ~Pictures() { release(); }
    Picture& of(const View& view)
    {
        for (auto& picture : m_pictures) {
            if (picture->view == &view) {
                picture->used = true;
                return *picture;
            }
        }
        m_pictures.push_back(std::make_unique<Picture>());
        m_pictures.back()->view = &view;
        m_pictures.back()->used = true;
        return *m_pictures.back();
    }
    size_t bytes() const
    {
        size_t total = 0;
        for (const auto& picture : m_pictures)
            total += surfaceBytes(picture->surface);
        return total;
    }
    void beginFrame()
    {
        for (auto& picture : m_pictures)
            picture->used = false;
    }
    void endFrame()
    {
        std::erase_if(m_pictures, [](const auto& picture) {
            if (!picture->used)
                drop(*picture);
            return !picture->used;
        });
    }
    void release()
    {
        for (auto& picture : m_pictures)
            drop(*picture);
        m_pictures.clear();
    }
    void release(const View& view)
    {
        std::erase_if(m_pictures, [&](const auto& picture) {
            if (picture->view == &view)
                drop(*picture);
            return picture->view == &view;
        });
    }

    // Whether a leaving view's picture still keeps what it was drawn from.
    bool leavingKeepsSources() const
    {
        return std::any_of(m_pictures.begin(), m_pictures.end(),
            [](const auto& picture) { return picture->leaving && !picture->sources.empty(); });
    }
    // The leaving views' pictures let what they were drawn from go, and
    // stand still.
    void stillLeaving()
    {
        for (auto& picture : m_pictures) {
            if (picture->leaving)
                standStill(*picture);
        }
    }
    static void standStill(Picture& picture)
    {
        if (picture.sources.empty())
            return;
        Image::letGo(picture.sources);
        picture.sources.clear();
        picture.standsStill = true;
    }

    // Views whose pictures are to be decoded ahead, and the time by which
    // a leaving view that keeps changing stands still to let its own go.
    struct Coming {
        std::weak_ptr<View> view;
        double by;
        // What it showed when it was noted, text laid out on the way.
        std::vector<std::shared_ptr<const Image>> images;
    };
    std::vector<Coming> coming;

private:
    static void drop(Picture& picture)
    {
        if (picture.surface)
            cairo_surface_destroy(picture.surface);
        picture.surface = nullptr;
    }
    std::vector<std::unique_ptr<Picture>> m_pictures;
};

class TreePainter {
public:
    TreePainter(int width, int height, float scale)
        : m_width(width)
        , m_height(height)
        , m_scale(scale)
    {
    }

    void draw(View& view, cairo_t* cr, GraphicsContext& context, size_t depth)
    {
        if (drawsNothing(view))
            return;
        const View::Presentation& p = view.presentation();
        if (view.flattening() != View::Flattening::Off) {
            drawFlattened(view, cr, depth);
            return;
        }
        if (p.alpha < 1.0f && isPlainFill(view)) {
            // Nothing inside to blend as a group: its colour at its alpha is
            // the same picture without a layer (a dimming backdrop).
            cairo_save(cr);
            place(p, cr);
            Color colour = p.backgroundColor;
            colour.a *= p.alpha;
            context.setFillColor(colour);
            context.fillRect(p.bounds);
            cairo_restore(cr);
            return;
        }
        if (p.alpha < 1.0f && isLoneImage(view) && onWholePixels(p, cr)) {
            // One picture on whole pixels and nothing else: painted at its
            // alpha, it is the picture a layer would give, without a full
            // screen's layer (a background fading in). Edges across pixels
            // would blend their coverage and the alpha in another order.
            cairo_save(cr);
            place(p, cr);
            if (view.clipsToBounds())
                context.clip(p.bounds);
            if (const auto& image = static_cast<const ImageView&>(view).image())
                context.drawImage(*image, p.bounds, p.alpha);
            cairo_restore(cr);
            return;
        }
        if (p.alpha < 1.0f) {
            drawTranslucent(view, cr, depth);
            return;
        }
        cairo_save(cr);
        place(p, cr);
        drawContent(view, cr, context, depth);
        cairo_restore(cr);
    }

    // Notes the pictures a view will show, as drawn in a picture of its
    // bounds, laying its text out on the way; nothing is drawn.
    std::vector<std::shared_ptr<const Image>> note(View& view, size_t depth)
    {
        const View::Presentation& p = view.presentation();
        int width = pixels(p.bounds.width()), height = pixels(p.bounds.height());
        if (width <= 0 || height <= 0)
            return {};
        // Where drawing goes nowhere but the clip is the view's bounds, as
        // views that draw only what shows (a tall picture in strips) look at.
        cairo_rectangle_t extents { 0, 0, static_cast<double>(width), static_cast<double>(height) };
        cairo_surface_t* nowhere = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
        cairo_t* gcr = cairo_create(nowhere);
        std::vector<std::shared_ptr<const Image>> images;
        {
            Image::Recording recording(Image::Recording::Mode::Noting);
            GraphicsContext context(gcr);
            cairo_scale(gcr, m_scale, m_scale);
            cairo_translate(gcr, -p.bounds.x(), -p.bounds.y());
            context.clip(p.bounds);
            TreePainter(width, height, m_scale).drawContent(view, gcr, context, depth);
            images = recording.take();
        }
        cairo_destroy(gcr);
        cairo_surface_destroy(nowhere);
        return images;
    }

private:
    int pixels(float points) const { return static_cast<int>(std::ceil(points * m_scale - 1e-3)); }

    // A flattened view: its picture, drawn again when it is missing, of
    // another size or something inside changed, then laid over the screen
    // where the view is, at its alpha. A picture resampled with the bilinear
    // filter: squashed to a third, the good filter would take ten times as
    // long for a difference that does not show in motion.
    void drawFlattened(View& view, cairo_t* cr, size_t depth)
    {
        const View::Presentation& p = view.presentation();
        int width = pixels(p.bounds.width()), height = pixels(p.bounds.height());
        if (width <= 0 || height <= 0)
            return;
        Pictures::Picture& picture = Pictures::shared().of(view);
        bool sameSize = picture.surface && cairo_image_surface_get_width(picture.surface) == width
            && cairo_image_surface_get_height(picture.surface) == height;
        bool leaving = view.flattening() == View::Flattening::Leaving;
        if (!leaving)
            picture.standsStill = false;
        if (!sameSize || (view.contentChanged() && !picture.standsStill)) {
            if (!sameSize) {
                if (picture.surface)
                    cairo_surface_destroy(picture.surface);
                picture.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
            }
            cairo_t* pcr = cairo_create(picture.surface);
            cairo_set_operator(pcr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(pcr);
            cairo_set_operator(pcr, CAIRO_OPERATOR_OVER);
            {
                Image::Recording recording;
                GraphicsContext context(pcr);
                cairo_scale(pcr, m_scale, m_scale);
                cairo_translate(pcr, -p.bounds.x(), -p.bounds.y());
                context.clip(p.bounds);
                TreePainter(width, height, m_scale).drawContent(view, pcr, context, depth);
                picture.sources = recording.take();
            }
            cairo_destroy(pcr);
            cairo_surface_flush(picture.surface);
            view.clearContentChanged();
        } else if (leaving) {
            // Shown unchanged: what it was drawn from can go, and the
            // screen stands still as it leaves (drawn again, it would wait
            // for those pictures). Changing, it keeps them until the
            // coming screen's are decoded.
            Pictures::standStill(picture);
        } else {
            Image::keepDecoded(picture.sources);
        }
        picture.leaving = leaving;
        cairo_save(cr);
        place(p, cr);
        cairo_new_path(cr);
        cairo_rectangle(cr, p.bounds.x(), p.bounds.y(), p.bounds.width(), p.bounds.height());
        cairo_clip(cr);
        cairo_translate(cr, p.bounds.x(), p.bounds.y());
        cairo_scale(cr, 1.0 / m_scale, 1.0 / m_scale);
        cairo_set_source_surface(cr, picture.surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
        cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
        if (p.alpha >= 1.0f)
            cairo_paint(cr);
        else
            cairo_paint_with_alpha(cr, p.alpha);
        cairo_restore(cr);
    }

    // A plain view with no subviews: it draws its background colour and nothing else.
    static bool isPlainFill(const View& view) { return typeid(view) == typeid(View) && view.subviews().empty(); }
    // An image view with no background colour and no subviews: it paints
    // its picture once and nothing else.
    static bool isLoneImage(const View& view)
    {
        return typeid(view) == typeid(ImageView) && view.subviews().empty()
            && view.presentation().backgroundColor.isClear();
    }

    static bool onWholePixels(const View::Presentation& p, cairo_t* cr)
    {
        cairo_matrix_t parent;
        cairo_get_matrix(cr, &parent);
        cairo_matrix_t m = placement(p, parent);
        if (m.xy != 0 || m.yx != 0)
            return false;
        Box box = deviceBox(p.bounds, m);
        auto whole = [](double v) { return std::fabs(v - std::round(v)) < 1e-6; };
        return whole(box.x1) && whole(box.y1) && whole(box.x2) && whole(box.y2);
    }

    static void place(const View::Presentation& p, cairo_t* cr)
    {
        cairo_matrix_t parent;
        cairo_get_matrix(cr, &parent);
        cairo_matrix_t m = placement(p, parent);
        cairo_set_matrix(cr, &m);
    }

    void drawContent(View& view, cairo_t* cr, GraphicsContext& context, size_t depth)
    {
        const View::Presentation& p = view.presentation();
        if (view.clipsToBounds())
            context.clip(p.bounds);
        if (!p.backgroundColor.isClear()) {
            context.setFillColor(p.backgroundColor);
            context.fillRect(p.bounds);
        }
        cairo_save(cr);
        context.beginViewContent(p.backgroundColor);
        view.drawRect(context, p.bounds);
        context.endViewContent();
        cairo_restore(cr);
        // A drawRect that leaves a path behind must not leak it into the next view.
        cairo_new_path(cr);
        drawSubviews(view, cr, context, depth);
    }

    // The subviews in order, but for those under the largest rectangle that
    // a later one paints opaquely (a screen under the game-over panel's
    // background): they would not show, and their pictures can go. In a band
    // of a layer, those wholly outside the band are left out too.
    void drawSubviews(View& view, cairo_t* cr, GraphicsContext& context, size_t depth)
    {
        const auto& subviews = view.subviews();
        cairo_matrix_t identity;
        cairo_matrix_init_identity(&identity);
        Box cover;
        size_t coverer = 0;
        // With one subview there is nothing for it to cover.
        for (size_t i = 0; subviews.size() > 1 && i < subviews.size(); ++i) {
            if (!subviews[i])
                continue;
            Box area = opaqueArea(*subviews[i], identity);
            if (area.area() > 0 && area.area() >= cover.area()) {
                cover = area;
                coverer = i;
            }
        }
        Box band;
        cairo_matrix_t m;
        if (m_bands > 0) {
            cairo_get_matrix(cr, &m);
            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_clip_extents(cr, &band.x1, &band.y1, &band.x2, &band.y2);
            cairo_restore(cr);
        }
        for (size_t i = 0; i < subviews.size(); ++i) {
            if (!subviews[i])
                continue;
            if (i < coverer && cover.contains(extents(*subviews[i], identity)))
                continue;
            if (m_bands > 0) {
                Box own = extents(*subviews[i], m);
                own.intersect(band);
                if (own.isEmpty())
                    continue;
            }
            draw(*subviews[i], cr, context, depth);
        }
    }

    // A translucent view is drawn through a layer, so that its overlapping
    // subviews blend with what is beneath it once, at its alpha: band by
    // band, each drawn into the layer and laid over the screen.
    void drawTranslucent(View& view, cairo_t* cr, size_t depth)
    {
        cairo_matrix_t parent;
        cairo_get_matrix(cr, &parent);
        Box box = extents(view, parent);
        // Only what the current clip lets through.
        double cx1, cy1, cx2, cy2;
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_clip_extents(cr, &cx1, &cy1, &cx2, &cy2);
        cairo_restore(cr);
        box.intersect({ cx1, cy1, cx2, cy2 });
        box.intersect({ 0, 0, static_cast<double>(m_width), static_cast<double>(m_height) });
        if (box.isEmpty())
            return;
        int x = static_cast<int>(std::floor(box.x1)), y = static_cast<int>(std::floor(box.y1));
        int w = static_cast<int>(std::ceil(box.x2)) - x, h = static_cast<int>(std::ceil(box.y2)) - y;

        int rows = std::clamp(layerPixels / std::max(m_width, 1), 1, m_height);
        cairo_surface_t* layer = Layers::shared().layer(depth, m_width, rows);
        ++m_bands;
        // Bands at whole multiples of the layer's height: a view within the
        // first one is drawn at the screen's own coordinates.
        for (int top = y / rows * rows; top < y + h; top += rows) {
            int bandTop = std::max(top, y);
            int bandHeight = std::min(top + rows, y + h) - bandTop;
            cairo_t* lcr = cairo_create(layer);
            // The layer's (0, 0) is the screen's (0, top).
            cairo_rectangle(lcr, x, bandTop - top, w, bandHeight);
            cairo_clip(lcr);
            // An opaque background that fills the whole band replaces what
            // the layer held; otherwise start from transparent.
            if (!coversLayer(view.presentation(), parent, x, bandTop, w, bandHeight)) {
                cairo_set_operator(lcr, CAIRO_OPERATOR_CLEAR);
                cairo_paint(lcr);
                cairo_set_operator(lcr, CAIRO_OPERATOR_OVER);
            }
            cairo_matrix_t shifted = parent;
            shifted.y0 -= top;
            cairo_set_matrix(lcr, &shifted);
            {
                GraphicsContext layerContext(lcr);
                place(view.presentation(), lcr);
                drawContent(view, lcr, layerContext, depth + 1);
            }
            cairo_destroy(lcr);
            cairo_surface_flush(layer);

            cairo_save(cr);
            cairo_identity_matrix(cr);
            cairo_set_source_surface(cr, layer, 0, top);
            cairo_rectangle(cr, x, bandTop, w, bandHeight);
            cairo_clip(cr);
            cairo_paint_with_alpha(cr, view.presentation().alpha);
            cairo_restore(cr);
        }
        --m_bands;
    }

    static bool coversLayer(const View::Presentation& p, const cairo_matrix_t& parent, int x, int y, int w, int h)
    {
        if (p.backgroundColor.a < 1.0f)
            return false;
        cairo_matrix_t m = placement(p, parent);
        // Axis-aligned only: a rotated background leaves corners uncovered.
        if (m.xy != 0 || m.yx != 0)
            return false;
        Box own = deviceBox(p.bounds, m);
        return own.x1 <= x && own.y1 <= y && own.x2 >= x + w && own.y2 >= y + h;
    }

    int m_width;
    int m_height;
    float m_scale;
    // Bands being drawn, one for each translucent view around this point.
    int m_bands { 0 };
};

bool coversScreenOpaquely(const View& root, float offsetX, int width, int height, float scale)
{
    const View::Presentation& p = root.presentation();
    if (offsetX != 0 || drawsNothing(root) || p.alpha < 1.0f || p.backgroundColor.a < 1.0f || !p.transform.isIdentity())
        return false;
    Rect frame(
        p.center.x - p.bounds.width() / 2, p.center.y - p.bounds.height() / 2, p.bounds.width(), p.bounds.height());
    return frame.x() <= 0 && frame.y() <= 0 && frame.maxX() * scale >= width && frame.maxY() * scale >= height;
}

}

void render(View& root, cairo_surface_t* surface, float scale, float offsetX)
{
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS
        || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    if (!(scale > 0) || !std::isfinite(scale))
        scale = 1;
    if (!std::isfinite(offsetX))
        offsetX = 0;
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    cairo_t* cr = cairo_create(surface);
    // The screen behind every window is black; a root that covers it with
    // an opaque colour paints every pixel anyway.
    if (!coversScreenOpaquely(root, offsetX, width, height, scale)) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    }

    GraphicsContext context(cr);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, offsetX, 0);
    Layers::shared().beginFrame();
    Pictures::shared().beginFrame();
    TreePainter(width, height, scale).draw(root, cr, context, 0);
    Pictures::shared().endFrame();
    // Once a leaving screen has let its pictures go, the coming one's are
    // decoded. One that keeps changing stands still when the time comes,
    // letting its own go first: the two screens' are not held at once.
    double now = RunLoop::main().now();
    std::erase_if(Pictures::shared().coming, [&](Pictures::Coming& coming) {
        auto view = coming.view.lock();
        if (view && Pictures::shared().leavingKeepsSources()) {
            if (now < coming.by)
                return false;
            Pictures::shared().stillLeaving();
        }
        if (view)
            Image::decodeAhead(coming.images);
        return true;
    });
    Layers::shared().endFrame();

    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        static bool logged = false;
        if (!logged)
            Log::format("Drawing failed: %s", cairo_status_to_string(cairo_status(cr)));
        logged = true;
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

void releaseLayers()
{
    Layers::shared().release();
    Pictures::shared().release();
}

size_t layerBytes() { return Layers::shared().bytes(); }

size_t pictureBytes() { return Pictures::shared().bytes(); }

void releasePicture(const View& view) { Pictures::shared().release(view); }

void decodeAhead(const std::shared_ptr<View>& view, double by)
{
    if (!view)
        return;
    // Noted now, before the frames it is to come in: its text is laid out
    // here, not in one of them.
    float scale = Screen::scale();
    auto images = TreePainter(static_cast<int>(std::ceil(Screen::bounds().width() * scale)),
        static_cast<int>(std::ceil(Screen::bounds().height() * scale)), scale)
                      .note(*view, 0);
    Pictures::shared().coming.push_back({ view, by, std::move(images) });
}

bool writePNG(View& root, const char* path, float scale, Size size)
{
    if (!path || !(scale > 0))
        return false;
    int width = static_cast<int>(std::lround(size.width * scale));
    int height = static_cast<int>(std::lround(size.height * scale));
    if (width <= 0 || height <= 0)
        return false;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    render(root, surface, scale);
    bool written = cairo_surface_write_to_png(surface, path) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return written;
}

}
