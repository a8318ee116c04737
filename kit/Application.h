#pragma once

#include "Object.h"
#include "RunLoop.h"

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
    // Whether the program plays sound effects now; while it does not, a
    // press does not get the sound device ready.
    virtual bool soundEffectsOn() const { return true; }
};

// The main interface description's owner: its "delegate" outlet names the
// application's delegate.
class MainInterfaceOwner final : public Object {
public:
    bool setOutlet(std::string_view name, const std::shared_ptr<Object>& value) override;
    const std::shared_ptr<ApplicationDelegate>& delegate() const { return m_delegate; }

private:
    std::shared_ptr<ApplicationDelegate> m_delegate;
};

// The shared application object. run() loads the main interface description
// ("MainWindow"), which creates the delegate, its window and root controller;
// then delivers launch and lifecycle events until the program is closed.
// From its first use it is the main run loop's client: the loop hands it the
// platform's events and has it draw the key window. From then on, too, a write
// past the file-size limit fails (EFBIG) rather than ending the process.
class Application final : private RunLoopClient {
public:
    static Application& shared();

    // The key window receives touches and is drawn (Window::makeKeyAndVisible).
    Window* keyWindow() const { return m_keyWindow; }
    void setKeyWindow(Window* window) { m_keyWindow = window; }

    ApplicationDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { m_delegate = std::move(delegate); }

    // Boots without running the loop: loads the main interface description
    // and sends launch + did become active. Headless tests call this, then
    // drive the run loop themselves.
    bool launch(Platform& platform, const std::string& mainInterface = "MainWindow");
    // launch() and then the run loop until quit; the loop's result.
    int run(int argc, char** argv, Platform& platform);

    // Lifecycle as the desktop maps it (the platform's events call these).
    void focusLost();
    void focusGained();
    void hide(); // resign active, enter background
    void show(); // enter foreground, become active
    void terminate(); // resign, background, terminate (once), then quit the loop
    bool isActive() const { return m_active; }
    bool isInBackground() const override { return m_background; }

    // Forgets the delegate, its objects and the key window (between tests).
    void reset();

    // Objects the main interface description created, kept alive here.
    void keepAlive(std::shared_ptr<Object> object);

private:
    Application();
    ~Application() override;

    void handleEvent(const Event& event) override;
    bool hasFrameToDraw() const override { return m_keyWindow != nullptr; }
    void drawFrame(cairo_surface_t* surface, float scale, float offsetX) override;
    void frameShown(bool stillAnimating) override;

    Window* m_keyWindow { nullptr };
    std::shared_ptr<ApplicationDelegate> m_delegate;
    std::vector<std::shared_ptr<Object>> m_topLevelObjects;
    bool m_active { false };
    bool m_background { false };
    bool m_terminated { false };
};

// The program's entry hands control here.
int applicationMain(int argc, char** argv, Platform& platform);

}
