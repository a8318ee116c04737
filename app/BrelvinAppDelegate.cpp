#include "BrelvinAppDelegate.h"

#include "ApplicationStorage.h"
#include "MainViewController.h"
#include "kit/Log.h"
#include "kit/OutletTable.h"
#include "kit/View.h"
#include "kit/Window.h"
#include "network/GameNetworkClient.h"
#include "quillix/ProductCredentials.h"

BrelvinAppDelegate::~BrelvinAppDelegate()
{
    // The order the teardown drops its references in: menu, window, store.
    m_mainViewController.reset();
    m_window.reset();
    m_applicationStorage = nullptr;
}

BrelvinAppDelegate* BrelvinAppDelegate::shared()
{
    return dynamic_cast<BrelvinAppDelegate*>(kit::Application::shared().delegate());
}

void BrelvinAppDelegate::setWindow(std::shared_ptr<kit::Window> window) { m_window = std::move(window); }

void BrelvinAppDelegate::setMainViewController(std::shared_ptr<MainViewController> controller)
{
    m_mainViewController = std::move(controller);
}

bool BrelvinAppDelegate::setOutlet(std::string_view name, const std::shared_ptr<kit::Object>& value)
{
    static constexpr kit::NamedOutlet<BrelvinAppDelegate> outlets[] = {
        kit::outlet<&BrelvinAppDelegate::setWindow>("window"),
        kit::outlet<&BrelvinAppDelegate::setMainViewController>("mainViewController"),
    };
    if (auto connected = kit::connectOutlet(outlets, *this, name, value))
        return *connected;
    return kit::ApplicationDelegate::setOutlet(name, value);
}

bool BrelvinAppDelegate::applicationDidFinishLaunching()
{
    m_applicationStorage = ApplicationStorage::sharedStorage();
    m_applicationStorage->gameSettings()->loadData();

    // A main window description without these is broken; say so and still
    // start the client, so that nothing else depends on the menu being there.
    if (m_window && m_mainViewController)
        m_window->addSubview(m_mainViewController->viewShared());
    else
        kit::Log::write("The main window's description has no window or no main menu");
    if (m_window)
        m_window->makeKeyAndVisible();

    initializeGameNetwork();
    return true;
}

void BrelvinAppDelegate::applicationDidBecomeActive() { GameNetworkClient::notifyDidBecomeActive(); }

void BrelvinAppDelegate::applicationWillResignActive() { GameNetworkClient::notifyWillResignActive(); }

void BrelvinAppDelegate::applicationDidEnterBackground()
{
    GameNetworkClient::notifyDidEnterBackground();
    if (m_applicationStorage)
        m_applicationStorage->gameSettings()->saveData();
}

void BrelvinAppDelegate::applicationWillEnterForeground() { GameNetworkClient::notifyWillEnterForeground(); }

// Received and ignored: the game is saved on entering the background, which
// the desktop always delivers before terminating.
void BrelvinAppDelegate::applicationWillTerminate() { }

void BrelvinAppDelegate::applicationDidReceiveMemoryWarning() { }

namespace {
// How the phone's log prints a text that is not there.
std::string describe(const std::optional<std::string>& text) { return text ? *text : "(null)"; }
}

GameSettings* BrelvinAppDelegate::settings() const
{
    // The services may be used before launch has taken the store (tests do);
    // it is the same one store either way.
    return (m_applicationStorage ? m_applicationStorage : ApplicationStorage::sharedStorage())->gameSettings();
}

void BrelvinAppDelegate::saveHighScore(int32_t score)
{
    GameSettings* settings = this->settings();
    kit::Log::format("Highscore of %i given to leaderboard %s", score, describe(settings->highscoreCode()).c_str());
    // The client takes 64-bit scores; an absent leaderboard id goes as the empty one.
    GameNetworkClient::postHighScore(
        static_cast<int64_t>(score), settings->highscoreCode().value_or(std::string()), {}, {});
}

void BrelvinAppDelegate::getAchievement(const std::string& achievementId)
{
    kit::Log::format("Attempted to give achievement: %s", achievementId.c_str());
    GameNetworkClient::awardAchievement(achievementId, 100.0, true);
}

void BrelvinAppDelegate::toggleSound()
{
    GameSettings* settings = this->settings();
    settings->setSoundOn(!settings->soundOn());
}

bool BrelvinAppDelegate::soundEffectsOn() const { return settings()->soundOn(); }

void BrelvinAppDelegate::openGameNetwork() { GameNetworkClient::presentDashboard(); }

void BrelvinAppDelegate::initializeGameNetwork()
{
    // The key and secret come from the build; they are handed over and never logged.
    GameNetworkClient::startService(quillix::build::productKey, quillix::build::productSecret, "Quillix");
}
