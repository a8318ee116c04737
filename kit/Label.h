#pragma once

#include "Font.h"
#include "View.h"

#include <string>

namespace kit {

// Text laid out with Pango. Takes no touches by default.
class Label : public View {
public:
    Label();
    explicit Label(const Rect& frame);

    const std::string& text() const { return m_text; }
    void setText(const std::string& text);
    const Font& font() const { return m_font; }
    void setFont(const Font& font);
    Color textColor() const { return m_textColor; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    // 0: as many lines as the text needs.
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSizeToFitWidth; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    float minimumFontSize() const { return m_minimumFontSize; }
    void setMinimumFontSize(float size);

    void drawRect(GraphicsContext& context, const Rect& rect) override;

private:
    std::string m_text;
    Font m_font { Font::defaultLabelFont() };
    Color m_textColor { Color::black() };
    TextAlignment m_alignment { TextAlignment::Left };
    int m_numberOfLines { 1 };
    bool m_adjustsFontSizeToFitWidth { false };
    float m_minimumFontSize { 0 };
};

}
