#include "MainViewController.h"

#include "ApplicationStorage.h"
#include "BrelvinAppDelegate.h"
#include "DifficultyPresets.h"
#include "FlipsideViewController.h"
#include "HowToPlayViewController.h"
#include "MenuButton.h"
#include "Sound.h"
#include "kit/ActionTable.h"
#include "kit/Animation.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/Log.h"
#include "kit/OutletTable.h"
#include "kit/View.h"

#include <cctype>
#include <functional>
#include <utility>

namespace {

constexpr float pageWidth = 320;
constexpr double slideDuration = 0.5;

void playClick()
{
    Sound sound;
    sound.play("click");
}

std::string lowercased(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}

MainViewController::~MainViewController()
{
    m_menuHolder.reset();
    m_numbers.reset();
}

std::vector<MainViewController::ButtonPlacement> MainViewController::buttonLayout(kit::Size imageSize)
{
    // Whole points: a fractional width is truncated before it is halved.
    int width = static_cast<int>(imageSize.width);
    int height = static_cast<int>(imageSize.height);
    int half = width / 2;
    auto w = static_cast<float>(width);
    auto h = static_cast<float>(height);
    auto first = static_cast<float>(160 - half);
    auto second = static_cast<float>(480 - half);
    return {
        { "New game", "newGame", { first, 282, w, h } },
        { "How to play", "showHowTo", { first, 324, w, h } },
        { "Highscores", "highScores", { first, 366, w, h } },
        { "Easy", "showInfo:", { second, 240, w, h } },
        { "Intermediate", "showInfo:", { second, 282, w, h } },
        { "Hard", "showInfo:", { second, 324, w, h } },
        { "Expert", "showInfo:", { second, 366, w, h } },
        { "Unending", "showInfo:", { second, 420, w, h } },
    };
}

bool MainViewController::setOutlet(std::string_view name, const std::shared_ptr<kit::Object>& value)
{
    // "menuView" is the view the main window's description gives the menu; it
    // becomes the menu's view when the view is first asked for, so that
    // loading it runs viewDidLoad as for any other screen.
    static constexpr kit::NamedOutlet<MainViewController> outlets[] = {
        kit::outlet<&MainViewController::setNumbers>("numbers"),
        kit::outlet<&MainViewController::m_describedView>("menuView"),
    };
    if (auto connected = kit::connectOutlet(outlets, *this, name, value))
        return *connected;
    return kit::ViewController::setOutlet(name, value);
}

kit::Action MainViewController::actionNamed(std::string_view name)
{
    // The menu may be gone by the time a button fires (it never is while
    // the program runs, but a button must not call into a dead screen).
    static constexpr kit::NamedAction<MainViewController> actions[] = {
        kit::action<&MainViewController::newGame>("newGame"),
        kit::action<&MainViewController::showHowTo>("showHowTo"),
        kit::action<&MainViewController::highScores>("highScores"),
        kit::action<&MainViewController::showInfo>("showInfo:"),
        kit::action<&MainViewController::back>("back"),
    };
    if (auto action = kit::actionFrom(actions, *this, name))
        return action;
    return kit::ViewController::actionNamed(name);
}

void MainViewController::loadView()
{
    if (m_describedView) {
        setView(std::exchange(m_describedView, nullptr));
        return;
    }
    kit::ViewController::loadView();
}

void MainViewController::viewDidLoad()
{
    setMainDelegate(BrelvinAppDelegate::shared());
    setApplicationStorage(ApplicationStorage::sharedStorage());
    drawButtons();
    kit::ViewController::viewDidLoad();
}

void MainViewController::drawButtons()
{
    auto holder = kit::View::make<kit::View>(kit::Rect(0, 0, 2 * pageWidth, 480));
    setMenuHolder(holder);
    view()->addSubview(holder);

    auto image = kit::Image::named("mainmenu_buttons.png");
    kit::Size imageSize = image->size();
    if (image->isEmpty()) {
        kit::Log::write("mainmenu_buttons.png is missing; the menu's buttons are drawn without it");
        imageSize = MenuButton::designedSize;
    }
    for (const auto& placement : buttonLayout(imageSize)) {
        auto button = kit::View::make<kit::Button>(placement.frame);
        button->setTitleFont(kit::Font::boldSystemFont(15));
        button->setBackgroundImage(image);
        button->setTitle(placement.title);
        button->addAction(placement.action, actionNamed(placement.action));
        holder->addSubview(button);
    }

    // The title picture lies above the buttons, on both pages and while they slide.
    if (m_numbers && m_numbers->superview() == view())
        view()->bringSubviewToFront(m_numbers.get());
}

void MainViewController::slideHolder(float dx)
{
    std::shared_ptr<kit::View> holder = menuHolder();
    if (!holder)
        return;
    // Relative to where the holder stands, not to a fixed page.
    kit::animate(
        slideDuration, 0, {}, [&] { holder->setFrame(holder->frame().offsetBy(dx, 0)); }, [](bool) {});
}

void MainViewController::newGame()
{
    playClick();
    slideHolder(-pageWidth);
}

void MainViewController::back() { slideHolder(pageWidth); }

void MainViewController::showHowTo()
{
    playClick();
    HowToPlayViewController::presentOver(*this, this);
}

void MainViewController::highScores()
{
    playClick();
    if (m_mainDelegate)
        m_mainDelegate->openGameNetwork();
}

void MainViewController::showInfo(kit::Object* sender)
{
    playClick();

    std::string key;
    if (auto* button = dynamic_cast<kit::Button*>(sender))
        key = lowercased(button->currentTitle());
    // An unknown key writes nothing; the game still starts with what the
    // settings hold.
    if (const DifficultyPreset* preset = findDifficultyPreset(key)) {
        ApplicationStorage* storage = m_applicationStorage ? m_applicationStorage : ApplicationStorage::sharedStorage();
        applyDifficultyPreset(*preset, *storage->gameSettings());
    }

    auto game = std::make_shared<FlipsideViewController>("FlipsideView");
    game->setDelegate(this);
    game->setModalTransitionStyle(kit::ModalTransitionStyle::FlipHorizontal);
    presentModalViewController(std::move(game), true);

    // Behind the play screen the menu returns to its first page, which is
    // what the player finds on leaving the game.
    back();
}

void MainViewController::howToPlayViewControllerDidFinish(HowToPlayViewController*)
{
    dismissModalViewController(true);
}

void MainViewController::flipsideViewControllerDidFinish(FlipsideViewController*) { dismissModalViewController(true); }
