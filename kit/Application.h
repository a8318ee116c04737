#pragma once

#include "Object.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {

class Platform;
class Window;

// The application delegate's callbacks (names are descriptive; the game's
// delegate overrides the ones it needs).
class ApplicationDelegate : public Object {
public:
    virtual bool applicationDidFinishLaunching() { return true; }
    virtual void applicationDidBecomeActive() { }
    virtual void applicationWillResignActive() { }
    virtual void applicationDidEnterBackground() { }
    virtual void applicationWillEnterForeground() { }
    virtual void applicationWillTerminate() { }
    virtual void applicationDidReceiveMemoryWarning() { }
};

// The shared application object. run() loads the main interface description
// ("MainWindow"), which creates the delegate, its window and root controller;
// then delivers launch and lifecycle events until the program is closed.
class Application {
public:
    static Application& shared();

    ApplicationDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }

    // Boots without running the loop: loads the main interface description
    // and sends launch + did become active. Headless tests call this, then
    // drive the run loop themselves.
    bool launch(Platform& platform, const std::string& mainInterface = "MainWindow");
    // launch() and then the run loop until quit; the loop's result.
    int run(int argc, char** argv, Platform& platform);

    // Lifecycle as the desktop maps it (called by the run loop on events).
    void focusLost();
    void focusGained();
    void hide(); // resign active, enter background
    void show(); // enter foreground, become active
    void terminate(); // resign, background, terminate (once), then quit the loop
    bool isActive() const { return m_active; }
    bool isInBackground() const { return m_background; }

    // Forgets the delegate and its objects (between tests).
    void reset();

    // Objects the main interface description created, kept alive here.
    void keepAlive(std::shared_ptr<Object> object);

private:
    std::shared_ptr<ApplicationDelegate> m_delegate;
    std::vector<std::shared_ptr<Object>> m_topLevelObjects;
    bool m_active { false };
    bool m_background { false };
    bool m_terminated { false };
};

// The program's entry hands control here.
int applicationMain(int argc, char** argv, Platform& platform);

}
