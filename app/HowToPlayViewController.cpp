#include "HowToPlayViewController.h"

#include "kit/ActionTable.h"
#include "kit/GraphicsContext.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/OutletTable.h"
#include "kit/ScrollView.h"

#include <cairo.h>

namespace {

// The picture is thousands of pixels tall: decoded whole it would hold some
// 12 MB for a screenful. When it comes in strips, only those that the scroll
// view shows are drawn, and so decoded; those scrolled away give their
// pixels up after the next frame.
class PictureView final : public kit::ImageView {
public:
    using kit::ImageView::ImageView;

    void drawRect(kit::GraphicsContext& context, const kit::Rect& rect) override
    {
        const auto& picture = image();
        if (!picture || picture->strips().empty() || !(picture->size().width > 0) || !(picture->size().height > 0)) {
            kit::ImageView::drawRect(context, rect);
            return;
        }
        // What the scroll view lets through, in this view's coordinates.
        double left, top, right, bottom;
        cairo_clip_extents(context.cairo(), &left, &top, &right, &bottom);
        kit::Rect area = bounds();
        float sx = area.width() / picture->size().width;
        float sy = area.height() / picture->size().height;
        auto place = [&](const kit::Rect& r) {
            return kit::Rect(area.x() + r.x() * sx, area.y() + r.y() * sy, r.width() * sx, r.height() * sy);
        };
        cairo_t* cr = context.cairo();
        for (const auto& strip : picture->strips()) {
            kit::Rect frame = place(strip.frame);
            if (frame.maxY() <= top || frame.y() >= bottom)
                continue;
            // Each row of pixels to exactly one strip, even between pixels
            // (an antialiased edge would let the background through).
            cairo_save(cr);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            cairo_new_path(cr);
            cairo_rectangle(cr, frame.x(), frame.y(), frame.width(), frame.height());
            cairo_clip(cr);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
            context.drawImage(*strip.image, place(strip.imageFrame));
            cairo_restore(cr);
        }
    }
};

}

HowToPlayViewController::~HowToPlayViewController() { m_scrollView.reset(); }

bool HowToPlayViewController::setOutlet(std::string_view name, const std::shared_ptr<kit::Object>& value)
{
    static constexpr kit::NamedOutlet<HowToPlayViewController> outlets[] = {
        kit::outlet<&HowToPlayViewController::setScrollView>("scrollView"),
    };
    if (auto connected = kit::connectOutlet(outlets, *this, name, value))
        return *connected;
    return kit::ViewController::setOutlet(name, value);
}

void HowToPlayViewController::presentOver(kit::ViewController& presenter, HowToPlayViewControllerDelegate* delegate)
{
    auto howTo = std::make_shared<HowToPlayViewController>("HowToPlayView");
    howTo->setDelegate(delegate);
    howTo->setModalTransitionStyle(kit::ModalTransitionStyle::FlipHorizontal);
    // The presentation holds the screen from here until it is dismissed.
    presenter.presentModalViewController(std::move(howTo), true);
}

kit::Action HowToPlayViewController::actionNamed(std::string_view name)
{
    static constexpr kit::NamedAction<HowToPlayViewController> actions[] = {
        kit::action<&HowToPlayViewController::done>("done:"),
    };
    if (auto action = kit::actionFrom(actions, *this, name))
        return action;
    return kit::ViewController::actionNamed(name);
}

void HowToPlayViewController::viewDidLoad()
{
    auto picture = kit::Image::named("howtoplay.png");
    kit::Size size = picture->size();
    if (m_scrollView) {
        auto imageView = kit::View::make<PictureView>(kit::Rect(0, 0, size.width, size.height));
        imageView->setImage(picture);
        m_scrollView->addSubview(imageView);
        // Always 320 wide: the screen scrolls up and down only.
        m_scrollView->setContentSize({ 320, size.height });
    }
    kit::ViewController::viewDidLoad();
}

void HowToPlayViewController::done(kit::Object*)
{
    // The presenter dismisses the screen; it does not dismiss itself.
    if (m_delegate)
        m_delegate->howToPlayViewControllerDidFinish(this);
}
