#pragma once

#include "FlipsideViewControllerDelegate.h"
#include "HowToPlayViewControllerDelegate.h"
#include "kit/Geometry.h"
#include "kit/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class ImageView;
class View;
}
class ApplicationStorage;
class BrelvinAppDelegate;

// The root screen: two pages of buttons on one 640-point holder, of which the
// screen shows one half. "New game" slides to the difficulties; a difficulty
// starts a game and slides back, so a finished game returns to the first page.
class MainViewController : public kit::ViewController,
                           public FlipsideViewControllerDelegate,
                           public HowToPlayViewControllerDelegate {
public:
    MainViewController() = default;
    ~MainViewController() override;

    // Not owned: the application delegate and the store outlive the menu.
    BrelvinAppDelegate* mainDelegate() const { return m_mainDelegate; }
    void setMainDelegate(BrelvinAppDelegate* delegate) { m_mainDelegate = delegate; }
    ApplicationStorage* applicationStorage() const { return m_applicationStorage; }
    void setApplicationStorage(ApplicationStorage* storage) { m_applicationStorage = storage; }
    const std::shared_ptr<kit::View>& menuHolder() const { return m_menuHolder; }
    void setMenuHolder(std::shared_ptr<kit::View> holder) { m_menuHolder = std::move(holder); }
    const std::shared_ptr<kit::ImageView>& numbers() const { return m_numbers; }
    void setNumbers(std::shared_ptr<kit::ImageView> numbers) { m_numbers = std::move(numbers); }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override { }
    void didReceiveMemoryWarning() override { kit::ViewController::didReceiveMemoryWarning(); }

    void drawButtons();
    void newGame();
    void back();
    void showHowTo();
    void highScores();
    void showInfo(kit::Object* sender);

    void howToPlayViewControllerDidFinish(HowToPlayViewController* controller) override;
    void flipsideViewControllerDidFinish(FlipsideViewController* controller) override;

    // Where drawButtons puts its eight buttons for a button image of this
    // size (in points), in the order they are made. Sizes are truncated to
    // whole points first; half is the truncated width halved.
    struct ButtonPlacement {
        std::string title;
        std::string action;
        kit::Rect frame;
    };
    static std::vector<ButtonPlacement> buttonLayout(kit::Size imageSize);

    bool setOutlet(std::string_view name, const std::shared_ptr<kit::Object>& value) override;
    kit::Action actionNamed(std::string_view name) override;

private:
    void slideHolder(float dx);

    BrelvinAppDelegate* m_mainDelegate { nullptr };
    ApplicationStorage* m_applicationStorage { nullptr };
    std::shared_ptr<kit::View> m_menuHolder;
    std::shared_ptr<kit::ImageView> m_numbers;
    // The menu's view as the main window's description gives it ("menuView"),
    // until the view is first asked for.
    std::shared_ptr<kit::View> m_describedView;
};
