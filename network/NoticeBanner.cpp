#include "NoticeBanner.h"

#include "NetworkStyle.h"
#include "ShapeView.h"
#include "kit/Animation.h"
#include "kit/GraphicsContext.h"
#include "kit/Label.h"
#include "kit/Timer.h"

#include <cairo.h>

namespace network {

namespace {
constexpr float margin = 10;
// Far enough up that the banner, shadow included, starts off screen.
constexpr float hiddenOffset = -(NoticeBanner::height + 2 * margin);
}

std::shared_ptr<NoticeBanner> NoticeBanner::create(
    float windowWidth, const std::string& heading, const std::string& title, Style style)
{
    auto banner = make<NoticeBanner>(kit::Rect(margin, margin, windowWidth - 2 * margin, height));
    banner->build(heading, title, style);
    return banner;
}

NoticeBanner::NoticeBanner(const kit::Rect& frame)
    : View(frame)
{
    setUserInteractionEnabled(false);
}

NoticeBanner::~NoticeBanner()
{
    if (m_timer)
        m_timer->invalidate();
}

void NoticeBanner::build(const std::string& heading, const std::string& title, Style style)
{
    m_heading = heading;
    m_title = title;
    m_style = style;
    float width = bounds().width();

    struct Look {
        kit::Color colour;
        kit::Color ink;
        ShapeView::Glyph glyph;
    };
    Look look = style == Style::Problem
        ? Look { NetworkStyle::problem, NetworkStyle::problemInk, ShapeView::Glyph::Exclamation }
        : style == Style::Saved ? Look { NetworkStyle::saved, NetworkStyle::savedInk, ShapeView::Glyph::Tick }
                                : Look { NetworkStyle::accent, NetworkStyle::accentInk, ShapeView::Glyph::Star };
    auto badge = make<ShapeView>(kit::Rect(12, 12, 32, 32));
    badge->setCornerRadius(16);
    badge->setFillColor(look.colour);
    badge->setGlyph(look.glyph);
    badge->setGlyphColor(look.ink);
    addSubview(std::move(badge));

    auto top = make<kit::Label>(kit::Rect(56, 9, width - 68, 16));
    top->setText(heading);
    top->setFont(kit::Font::boldSystemFont(11));
    top->setTextColor(look.colour);
    top->setAdjustsFontSizeToFitWidth(true);
    top->setMinimumFontSize(9);
    addSubview(std::move(top));

    auto name = make<kit::Label>(kit::Rect(56, 25, width - 68, 22));
    name->setText(title);
    name->setFont(kit::Font::boldSystemFont(16));
    name->setTextColor(NetworkStyle::text);
    name->setAdjustsFontSizeToFitWidth(true);
    name->setMinimumFontSize(11);
    addSubview(std::move(name));
}

void NoticeBanner::show(std::function<void()> gone)
{
    m_gone = std::move(gone);
    m_showing = true;
    setTransform(kit::AffineTransform::translation(0, hiddenOffset));
    setAlpha(0);
    kit::animate(slideSeconds, 0, {}, [this] {
        setTransform(kit::AffineTransform::identity());
        setAlpha(1);
    });
    std::weak_ptr<kit::Object> weak = weakSelf();
    m_timer = kit::Timer::scheduled(totalSeconds - slideSeconds, false, weak, [weak] {
        if (auto self = std::static_pointer_cast<NoticeBanner>(weak.lock()))
            self->hide();
    });
}

void NoticeBanner::hide()
{
    auto self = std::static_pointer_cast<NoticeBanner>(sharedFromThis());
    kit::animate(
        slideSeconds, 0, {},
        [this] {
            setTransform(kit::AffineTransform::translation(0, hiddenOffset));
            setAlpha(0);
        },
        [self](bool) {
            if (!self->m_showing)
                return;
            self->m_showing = false;
            self->removeFromSuperview();
            if (auto gone = std::move(self->m_gone))
                gone();
        });
}

void NoticeBanner::dismissNow()
{
    m_showing = false;
    m_gone = nullptr;
    if (m_timer)
        m_timer->invalidate();
    removeFromSuperview();
}

void NoticeBanner::drawRect(kit::GraphicsContext& context, const kit::Rect&)
{
    cairo_t* cr = context.cairo();
    kit::Rect box = bounds();
    double x = box.x() + 0.5;
    double y = box.y() + 0.5;
    double w = box.width() - 1;
    double h = box.height() - 1;
    auto path = [&](double dy) { roundedRectPath(cr, x, y + dy, w, h, 12); };
    cairo_save(cr);
    // A soft drop shadow, then the card with an amber edge.
    path(2);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    path(0);
    const auto& card = NetworkStyle::noticeCard;
    cairo_set_source_rgba(cr, card.r, card.g, card.b, card.a);
    cairo_fill_preserve(cr);
    const auto& edge = m_style == Style::Problem ? NetworkStyle::problem
        : m_style == Style::Saved                ? NetworkStyle::saved
                                                 : NetworkStyle::accent;
    cairo_set_source_rgba(cr, edge.r, edge.g, edge.b, 0.55);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

}
