#include "Label.h"

#include "GraphicsContext.h"

namespace kit {

Label::Label() { setUserInteractionEnabled(false); }

Label::Label(const Rect& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

void Label::setText(const std::string& text)
{
    if (text == m_text)
        return;
    m_text = text;
    setNeedsDisplay();
}

void Label::setFont(const Font& font)
{
    if (font == m_font)
        return;
    m_font = font;
    setNeedsDisplay();
}

void Label::setTextColor(const Color& color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    if (lines < 0)
        lines = 0;
    if (lines == m_numberOfLines)
        return;
    m_numberOfLines = lines;
    setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool adjusts)
{
    if (adjusts == m_adjustsFontSizeToFitWidth)
        return;
    m_adjustsFontSizeToFitWidth = adjusts;
    setNeedsDisplay();
}

void Label::setMinimumFontSize(float size)
{
    if (size == m_minimumFontSize)
        return;
    m_minimumFontSize = size;
    setNeedsDisplay();
}

void Label::drawRect(GraphicsContext& context, const Rect&)
{
    if (m_text.empty())
        return;
    GraphicsContext::TextStyle style;
    style.font = m_font;
    style.color = m_textColor;
    style.alignment = m_alignment;
    style.numberOfLines = m_numberOfLines;
    style.shrinkToFit = m_adjustsFontSizeToFitWidth;
    style.minimumFontSize = m_minimumFontSize;
    context.drawText(m_text, bounds(), style);
}

}
