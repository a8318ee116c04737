#include "ShapeView.h"

#include "kit/GraphicsContext.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace network {

void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r)
{
    r = std::clamp(r, 0.0, std::min(w, h) / 2);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

namespace {

void setColor(cairo_t* cr, const kit::Color& color) { cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a); }

}

ShapeView::ShapeView() { setUserInteractionEnabled(false); }

ShapeView::ShapeView(const kit::Rect& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

void ShapeView::setFillColor(const kit::Color& color)
{
    if (m_fillColor == color)
        return;
    m_fillColor = color;
    setNeedsDisplay();
}

void ShapeView::setStrokeColor(const kit::Color& color)
{
    if (m_strokeColor == color)
        return;
    m_strokeColor = color;
    setNeedsDisplay();
}

void ShapeView::setStrokeWidth(float width)
{
    if (m_strokeWidth == width)
        return;
    m_strokeWidth = width;
    setNeedsDisplay();
}

void ShapeView::setCornerRadius(float radius)
{
    if (m_cornerRadius == radius)
        return;
    m_cornerRadius = radius;
    setNeedsDisplay();
}

void ShapeView::setGlyph(Glyph glyph)
{
    if (m_glyph == glyph)
        return;
    m_glyph = glyph;
    setNeedsDisplay();
}

void ShapeView::setGlyphColor(const kit::Color& color)
{
    if (m_glyphColor == color)
        return;
    m_glyphColor = color;
    setNeedsDisplay();
}

void ShapeView::drawRect(kit::GraphicsContext& context, const kit::Rect&)
{
    cairo_t* cr = context.cairo();
    kit::Rect box = bounds();
    double w = box.width();
    double h = box.height();
    if (w <= 0 || h <= 0)
        return;
    cairo_save(cr);
    if (!m_fillColor.isClear()) {
        roundedRectPath(cr, box.x(), box.y(), w, h, m_cornerRadius);
        setColor(cr, m_fillColor);
        cairo_fill(cr);
    }
    if (!m_strokeColor.isClear() && m_strokeWidth > 0) {
        // Inset by half the line so the outline stays inside the bounds.
        double inset = m_strokeWidth / 2.0;
        roundedRectPath(cr, box.x() + inset, box.y() + inset, w - 2 * inset, h - 2 * inset, m_cornerRadius - inset);
        setColor(cr, m_strokeColor);
        cairo_set_line_width(cr, m_strokeWidth);
        cairo_stroke(cr);
    }
    double cx = box.x() + w / 2;
    double cy = box.y() + h / 2;
    double s = std::min(w, h);
    setColor(cr, m_glyphColor);
    switch (m_glyph) {
    case Glyph::None:
        break;
    case Glyph::Tick:
        cairo_set_line_width(cr, std::max(1.5, s * 0.11));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, cx - s * 0.22, cy + s * 0.01);
        cairo_line_to(cr, cx - s * 0.06, cy + s * 0.17);
        cairo_line_to(cr, cx + s * 0.23, cy - s * 0.15);
        cairo_stroke(cr);
        break;
    case Glyph::Star: {
        double outer = s * 0.3;
        double inner = outer * 0.45;
        for (int i = 0; i < 10; ++i) {
            double angle = -M_PI / 2 + i * M_PI / 5;
            double r = i % 2 ? inner : outer;
            double px = cx + r * std::cos(angle);
            double py = cy + r * std::sin(angle);
            if (i == 0)
                cairo_move_to(cr, px, py);
            else
                cairo_line_to(cr, px, py);
        }
        cairo_close_path(cr);
        cairo_fill(cr);
        break;
    }
    case Glyph::Exclamation:
        cairo_set_line_width(cr, std::max(1.5, s * 0.12));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, cx, cy - s * 0.24);
        cairo_line_to(cr, cx, cy + s * 0.06);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy + s * 0.22, std::max(1.0, s * 0.07), 0, 2 * M_PI);
        cairo_fill(cr);
        break;
    }
    cairo_restore(cr);
}

}
