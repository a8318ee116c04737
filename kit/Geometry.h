#pragma once

#include <cmath>

namespace kit {

// Points, single precision, y growing downwards.
struct Point {
    float x { 0 };
    float y { 0 };
    bool operator==(const Point&) const = default;
};

struct Size {
    float width { 0 };
    float height { 0 };
    bool operator==(const Size&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h)
        : origin { x, y }
        , size { w, h }
    {
    }

    float x() const { return origin.x; }
    float y() const { return origin.y; }
    float width() const { return size.width; }
    float height() const { return size.height; }
    float maxX() const { return origin.x + size.width; }
    float maxY() const { return origin.y + size.height; }
    float midX() const { return origin.x + size.width * 0.5f; }
    float midY() const { return origin.y + size.height * 0.5f; }

    Rect offsetBy(float dx, float dy) const { return { origin.x + dx, origin.y + dy, size.width, size.height }; }
    bool contains(Point p) const { return p.x >= origin.x && p.x < maxX() && p.y >= origin.y && p.y < maxY(); }
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }
    Rect intersection(const Rect& other) const;
    Rect unionWith(const Rect& other) const;
    bool operator==(const Rect&) const = default;
};

// 2-D affine transform; the game only ever translates, but scale is kept so the
// flip transition can squash a view horizontally.
struct AffineTransform {
    float a { 1 }, b { 0 }, c { 0 }, d { 1 }, tx { 0 }, ty { 0 };

    static AffineTransform identity() { return {}; }
    static AffineTransform translation(float x, float y) { return { 1, 0, 0, 1, x, y }; }
    static AffineTransform scale(float sx, float sy) { return { sx, 0, 0, sy, 0, 0 }; }

    // Translation applied after this transform's own translation (like the
    // phone's translate-the-transform helper).
    AffineTransform translatedBy(float x, float y) const
    {
        AffineTransform t = *this;
        t.tx += a * x + c * y;
        t.ty += b * x + d * y;
        return t;
    }
    // Scale applied before this transform (the view's own axes are squashed).
    AffineTransform scaledBy(float sx, float sy) const
    {
        AffineTransform t = *this;
        t.a *= sx;
        t.b *= sx;
        t.c *= sy;
        t.d *= sy;
        return t;
    }
    float determinant() const { return a * d - b * c; }
    bool isInvertible() const { return std::fabs(determinant()) > 1e-12f; }
    // The inverse; identity when the transform squashes everything to a line.
    AffineTransform inverted() const
    {
        float det = determinant();
        if (std::fabs(det) <= 1e-12f)
            return {};
        return { d / det, -b / det, -c / det, a / det, (c * ty - d * tx) / det, (b * tx - a * ty) / det };
    }
    bool isIdentity() const { return *this == AffineTransform {}; }
    Point apply(Point p) const { return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty }; }
    bool operator==(const AffineTransform&) const = default;
};

}
