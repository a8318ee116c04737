#include "Renderer.h"

#include "GraphicsContext.h"
#include "Log.h"
#include "View.h"

#include <cairo.h>
#include <cmath>

namespace kit::Renderer {

namespace {

void drawView(View& view, cairo_t* cr, GraphicsContext& context)
{
    if (view.isHidden())
        return;
    const View::Presentation& p = view.presentation();
    if (!(p.alpha > 0.0f))
        return;
    const Rect& bounds = p.bounds;

    cairo_save(cr);
    // Place the view: its centre in the parent, the transform about the
    // centre, then the bounds' origin at the top left.
    context.translate(p.center.x, p.center.y);
    if (!p.transform.isIdentity())
        context.concat(p.transform);
    context.translate(-bounds.width() / 2 - bounds.x(), -bounds.height() / 2 - bounds.y());

    if (view.clipsToBounds())
        context.clip(bounds);

    // A translucent view is drawn as one group, so that its overlapping
    // subviews blend with what is beneath it once, at its alpha.
    bool group = p.alpha < 1.0f;
    if (group)
        cairo_push_group(cr);

    if (!p.backgroundColor.isClear()) {
        context.setFillColor(p.backgroundColor);
        context.fillRect(bounds);
    }
    cairo_save(cr);
    context.beginViewContent(p.backgroundColor);
    view.drawRect(context, bounds);
    context.endViewContent();
    cairo_restore(cr);
    // A drawRect that leaves a path behind must not leak it into the next view.
    cairo_new_path(cr);

    for (const auto& subview : view.subviews()) {
        if (subview)
            drawView(*subview, cr, context);
    }

    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, p.alpha);
    }
    cairo_restore(cr);
}

}

void render(View& root, cairo_surface_t* surface, float scale, float offsetX)
{
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return;
    cairo_t* cr = cairo_create(surface);
    // The screen behind every window is black.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);

    GraphicsContext context(cr);
    cairo_scale(cr, scale > 0 ? scale : 1, scale > 0 ? scale : 1);
    context.translate(offsetX, 0);
    drawView(root, cr, context);

    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        static bool logged = false;
        if (!logged)
            Log::format("Drawing failed: %s", cairo_status_to_string(cairo_status(cr)));
        logged = true;
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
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
