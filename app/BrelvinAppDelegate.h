#pragma once

#include "kit/Application.h"

#include <cstdint>
#include <memory>
#include <string>

namespace kit {
class Window;
}
class ApplicationStorage;
class GameSettings;
class MainViewController;

// The application delegate: launch, lifecycle, saving on entering the
// background, and the services the screens use (scores, achievements, the
// sound switch, the dashboard). The only caller of GameNetworkClient.
class BrelvinAppDelegate : public kit::ApplicationDelegate {
public:
    BrelvinAppDelegate() = default;
    ~BrelvinAppDelegate() override;

    // The shared application object's delegate, as the screens reach it.
    static BrelvinAppDelegate* shared();

    const std::shared_ptr<kit::Window>& window() const { return m_window; }
    void setWindow(std::shared_ptr<kit::Window> window);
    const std::shared_ptr<MainViewController>& mainViewController() const { return m_mainViewController; }
    void setMainViewController(std::shared_ptr<MainViewController> controller);
    ApplicationStorage* applicationStorage() const { return m_applicationStorage; }
    void setApplicationStorage(ApplicationStorage* storage) { m_applicationStorage = storage; }

    bool applicationDidFinishLaunching() override;
    void applicationDidBecomeActive() override;
    void applicationWillResignActive() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationWillTerminate() override;
    void applicationDidReceiveMemoryWarning() override;
    bool soundEffectsOn() const override;

    void saveHighScore(int32_t score);
    void getAchievement(const std::string& achievementId);
    void toggleSound();
    void openGameNetwork();
    void initializeGameNetwork();

    bool setOutlet(std::string_view name, const std::shared_ptr<kit::Object>& value) override;

private:
    GameSettings* settings() const;

    std::shared_ptr<kit::Window> m_window;
    std::shared_ptr<MainViewController> m_mainViewController;
    ApplicationStorage* m_applicationStorage { nullptr };
};
