#pragma once

#include "FlipsideViewControllerDelegate.h"
#include "HowToPlayViewControllerDelegate.h"
#include "kit/ViewController.h"

#include <string>

// The play screen: one per game. (Its fields and operations are filled in
// by the play-screen work; the menu relies only on what is here.)
class FlipsideViewController : public kit::ViewController, public HowToPlayViewControllerDelegate {
public:
    explicit FlipsideViewController(std::string interfaceName)
        : kit::ViewController(std::move(interfaceName))
    {
    }

    FlipsideViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(FlipsideViewControllerDelegate* delegate) { m_delegate = delegate; }

    void howToPlayViewControllerDidFinish(HowToPlayViewController*) override { }

private:
    FlipsideViewControllerDelegate* m_delegate { nullptr };
};
