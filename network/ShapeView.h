#pragma once

#include "kit/View.h"

#include <cairo.h>

namespace network {

// A rounded rectangle as a closed path of its own, the radius at most half
// the shorter side (a pill or a circle then).
void roundedRectPath(cairo_t* cr, double x, double y, double w, double h, double r);

// A filled and/or outlined rounded rectangle or circle, optionally with a
// glyph inside: the dashboard's cards and badges. Takes no touches.
class ShapeView : public kit::View {
public:
    enum class Glyph {
        None,
        Tick,
        Star,
        Exclamation
    };

    ShapeView();
    explicit ShapeView(const kit::Rect& frame);

    kit::Color fillColor() const { return m_fillColor; }
    void setFillColor(const kit::Color& color);
    kit::Color strokeColor() const { return m_strokeColor; }
    void setStrokeColor(const kit::Color& color);
    float strokeWidth() const { return m_strokeWidth; }
    void setStrokeWidth(float width);
    // A radius of half the shorter side or more draws a circle (or a pill).
    float cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(float radius);
    Glyph glyph() const { return m_glyph; }
    void setGlyph(Glyph glyph);
    kit::Color glyphColor() const { return m_glyphColor; }
    void setGlyphColor(const kit::Color& color);

    void drawRect(kit::GraphicsContext& context, const kit::Rect& rect) override;

private:
    kit::Color m_fillColor { kit::Color::clear() };
    kit::Color m_strokeColor { kit::Color::clear() };
    float m_strokeWidth { 1 };
    float m_cornerRadius { 0 };
    Glyph m_glyph { Glyph::None };
    kit::Color m_glyphColor { kit::Color::white() };
};

}
