#pragma once

#include "Color.h"
#include "Font.h"
#include "Geometry.h"

#include <memory>
#include <string>

typedef struct _cairo cairo_t;

namespace kit {

class Image;

// The current drawing context, over cairo. Coordinates are points in the
// drawing view's bounds; the backing scale is applied underneath.
class GraphicsContext {
public:
    explicit GraphicsContext(cairo_t* cr);
    cairo_t* cairo() const { return m_cr; }

    void save();
    void restore();
    void translate(float x, float y);
    void concat(const AffineTransform& transform);
    void clip(const Rect& rect);

    // The path calls the dial needs.
    void clearRect(const Rect& rect);
    void setFillColor(float r, float g, float b, float a);
    void setFillColor(const Color& color);
    void moveTo(float x, float y);
    // Angles in radians. Flag 0 runs in the direction of increasing angle,
    // which on the y-down screen is clockwise (cairo_arc); flag 1 the other
    // way. An end angle before the start angle with flag 0 takes the long way.
    void addArc(float x, float y, float radius, float startAngle, float endAngle, int clockwise);
    void closePath();
    void fillPath();
    void fillRect(const Rect& rect);
    void fillRoundedRect(const Rect& rect, float radius);

    // Drawing helpers the toolkit's views use.
    void drawImage(const Image& image, const Rect& rect, float alpha = 1);
    struct TextStyle {
        Font font;
        Color color { Color::black() };
        TextAlignment alignment { TextAlignment::Left };
        int numberOfLines { 1 }; // 0: unlimited
        bool shrinkToFit { false };
        float minimumFontSize { 0 }; // when shrinking; 0 picks a sensible floor
    };
    // Lays the text out with Pango inside rect, vertically centred.
    void drawText(const std::string& text, const Rect& rect, const TextStyle& style);
    // Size of the text laid out in one line (or wrapped to width when numberOfLines != 1).
    static Size measureText(const std::string& text, const Font& font, float width = -1, int numberOfLines = 1);

private:
    cairo_t* m_cr;
};

}
