#include "PillButton.h"

#include "NetworkStyle.h"
#include "kit/GraphicsContext.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace network {

PillButton::PillButton()
    : PillButton(kit::Rect(0, 0, width, height))
{
}

PillButton::PillButton(const kit::Rect& frame)
    : Button(frame)
{
    setTitleFont(kit::Font::boldSystemFont(16));
    setTitleColor(NetworkStyle::text);
}

void PillButton::drawRect(kit::GraphicsContext& context, const kit::Rect& rect)
{
    cairo_t* cr = context.cairo();
    kit::Rect box = bounds();
    double x = box.x() + 0.5;
    double y = box.y() + 0.5;
    double w = box.width() - 1;
    double h = box.height() - 1;
    if (w > 0 && h > 0) {
        double r = std::min(w, h) / 2;
        cairo_save(cr);
        cairo_new_sub_path(cr);
        cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, M_PI / 2);
        cairo_arc(cr, x + r, y + r, r, M_PI / 2, 3 * M_PI / 2);
        cairo_close_path(cr);
        auto top = isHighlighted() ? NetworkStyle::buttonPressed : NetworkStyle::buttonTop;
        auto bottom = isHighlighted() ? NetworkStyle::buttonPressed : NetworkStyle::button;
        cairo_pattern_t* gradient = cairo_pattern_create_linear(0, y, 0, y + h);
        cairo_pattern_add_color_stop_rgb(gradient, 0, top.r, top.g, top.b);
        cairo_pattern_add_color_stop_rgb(gradient, 1, bottom.r, bottom.g, bottom.b);
        cairo_set_source(cr, gradient);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(gradient);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
    Button::drawRect(context, rect);
}

}
