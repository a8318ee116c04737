#pragma once

namespace kit {

// Straight (not premultiplied) RGBA, components from 0 to 1.
struct Color {
    float r { 0 }, g { 0 }, b { 0 }, a { 0 };

    static constexpr Color rgba(float r, float g, float b, float a = 1) { return { r, g, b, a }; }
    // 0xRRGGBB
    static constexpr Color hex(unsigned rgb, float a = 1)
    {
        return { ((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f, a };
    }
    static constexpr Color white() { return { 1, 1, 1, 1 }; }
    static constexpr Color black() { return { 0, 0, 0, 1 }; }
    static constexpr Color clear() { return { 0, 0, 0, 0 }; }

    bool isClear() const { return a <= 0; }
    bool operator==(const Color&) const = default;
};

}
