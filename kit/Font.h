#pragma once

#include <string>

namespace kit {

// A font description; Pango resolves it through fontconfig when text is drawn.
// The system font is "Nimbus Sans", the Helvetica-metric face of the URW base
// fonts (the phone's system font was Helvetica); fontconfig falls back to
// another sans face (DejaVu Sans) when it is not installed.
struct Font {
    std::string family { systemFamily() };
    float size { 17 };
    bool bold { false };

    static const char* systemFamily() { return "Nimbus Sans"; }
    static Font systemFont(float size) { return { systemFamily(), size, false }; }
    static Font boldSystemFont(float size) { return { systemFamily(), size, true }; }
    // "Helvetica" and "Helvetica-Bold" style names: the part after the last
    // '-' picks the weight; the family is left for fontconfig to resolve.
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
