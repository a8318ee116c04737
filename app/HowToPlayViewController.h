#pragma once

#include "HowToPlayViewControllerDelegate.h"
#include "kit/ViewController.h"

#include <memory>
#include <string>

namespace kit {
class ScrollView;
}

// The instructions: one tall picture in a vertical scroll view and a done
// button. Whoever presents it is its delegate and dismisses it.
class HowToPlayViewController : public kit::ViewController {
public:
    explicit HowToPlayViewController(std::string interfaceName = "HowToPlayView")
        : kit::ViewController(std::move(interfaceName))
    {
    }
    ~HowToPlayViewController() override;

    // Presents the instructions over `presenter` with a horizontal flip; the
    // delegate (the presenter itself) dismisses them.
    static void presentOver(kit::ViewController& presenter, HowToPlayViewControllerDelegate* delegate);

    const std::shared_ptr<kit::ScrollView>& scrollView() const { return m_scrollView; }
    void setScrollView(std::shared_ptr<kit::ScrollView> scrollView) { m_scrollView = std::move(scrollView); }
    // Not owned: the presenter outlives its presentation.
    HowToPlayViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(HowToPlayViewControllerDelegate* delegate) { m_delegate = delegate; }

    void viewDidLoad() override;
    void viewDidUnload() override { kit::ViewController::viewDidUnload(); }
    void didReceiveMemoryWarning() override { kit::ViewController::didReceiveMemoryWarning(); }

    // Action of the done button; the sender is ignored.
    void done(kit::Object* sender);

    bool setOutlet(std::string_view name, const std::shared_ptr<kit::Object>& value) override;
    kit::Action actionNamed(std::string_view name) override;

private:
    std::shared_ptr<kit::ScrollView> m_scrollView;
    HowToPlayViewControllerDelegate* m_delegate { nullptr };
};
