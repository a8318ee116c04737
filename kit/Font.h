#pragma once

#include <string>

namespace kit {

// A font description; Pango resolves it through fontconfig when text is drawn.
struct Font {
    std::string family { "sans-serif" };
    float size { 17 };
    bool bold { false };

    static Font systemFont(float size) { return { "sans-serif", size, false }; }
    static Font boldSystemFont(float size) { return { "sans-serif", size, true }; }
    // "Helvetica" and "Helvetica-Bold" style names; the face comes from fontconfig.
    static Font named(const std::string& name, float size);
    static Font defaultLabelFont() { return systemFont(17); }
    bool operator==(const Font&) const = default;
};

enum class TextAlignment {
    Left,
    Center,
    Right
};

}
