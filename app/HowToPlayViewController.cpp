#include "HowToPlayViewController.h"

#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/ScrollView.h"

HowToPlayViewController::~HowToPlayViewController() { m_scrollView.reset(); }

bool HowToPlayViewController::setOutlet(std::string_view name, const std::shared_ptr<kit::Object>& value)
{
    if (name == "scrollView") {
        auto scrollView = std::dynamic_pointer_cast<kit::ScrollView>(value);
        if (!scrollView && value)
            return false;
        setScrollView(std::move(scrollView));
        return true;
    }
    return kit::ViewController::setOutlet(name, value);
}

kit::Action HowToPlayViewController::actionNamed(std::string_view name)
{
    if (name == "done:") {
        std::weak_ptr<kit::Object> weak = weakSelf();
        return [weak](kit::Object* sender) {
            if (auto self = weak.lock())
                static_cast<HowToPlayViewController&>(*self).done(sender);
        };
    }
    return kit::ViewController::actionNamed(name);
}

void HowToPlayViewController::viewDidLoad()
{
    auto picture = kit::Image::named("howtoplay.png");
    kit::Size size = picture->size();
    if (m_scrollView) {
        auto imageView = kit::View::make<kit::ImageView>(kit::Rect(0, 0, size.width, size.height));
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
