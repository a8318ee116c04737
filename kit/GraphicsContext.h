#pragma once

#include "Color.h"
#include "Font.h"
#include "Geometry.h"

#include <memory>
#include <string>

#include <cairo.h>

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
        float minimumFontSize { 0 }; // when shrinking; 0 means minimumShrinkSize
    };
    // The smallest size that shrinking to fit goes down to when no minimum is
    // given; text that still does not fit is cut with an ellipsis.
    static constexpr float minimumShrinkSize = 4;
    // Lays the text out with Pango inside rect, vertically centred. Lines
    // wrap at words; text cut by the line count or the rect's height ends
    // in an ellipsis.
    void drawText(const std::string& text, const Rect& rect, const TextStyle& style);
    // Size of the text laid out in one line (or wrapped to width when numberOfLines != 1).
    static Size measureText(const std::string& text, const Font& font, float width = -1, int numberOfLines = 1);
    // The size at which the text fits width on one line: the font's own size
    // when it fits, otherwise smaller, but not below minimumSize (or
    // minimumShrinkSize when minimumSize is 0).
    // Starts loading the fonts' configuration in the background, ahead of
    // the first text drawn (a start-up nicety; drawing works without it).
    static void prepareText();
    static float fittingFontSize(const std::string& text, const Font& font, float width, float minimumSize = 0);

    // The renderer draws every view straight onto the frame, not into a layer
    // of its own. Between these calls, clearing a rectangle clears only what
    // this view's drawRect has drawn so far (nothing, at its start: the view's
    // background and the views beneath stay), as clearing a view's own layer
    // does. A context made on a surface of its own clears that surface.
    void beginViewContent(const Color& background);
    void endViewContent();

private:
    void touch() { m_layerTouched = true; }

    cairo_t* m_cr;
    bool m_sharedSurface { false };
    bool m_layerTouched { false };
    Color m_layerBackground;
};

}
