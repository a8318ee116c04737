#include "kit/Application.h"
#include "KitTestSupport.h"
#include "backend/headless/Harness.h"
#include "kit/InterfaceLoader.h"
#include "kit/RunLoop.h"
#include "kit/Timer.h"
#include "kit/ViewController.h"
#include "kit/Window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string>& calls()
{
    static std::vector<std::string> list;
    return list;
}

class RecordingDelegate : public kit::ApplicationDelegate {
public:
    std::shared_ptr<kit::Window> window;
    std::shared_ptr<kit::ViewController> rootController;

    bool setOutlet(std::string_view name, const std::shared_ptr<kit::Object>& value) override
    {
        if (name == "window")
            window = std::dynamic_pointer_cast<kit::Window>(value);
        else if (name == "rootController")
            rootController = std::dynamic_pointer_cast<kit::ViewController>(value);
        else
            return false;
        return true;
    }
    bool applicationDidFinishLaunching() override
    {
        calls().push_back(window && rootController ? "launch" : "launch without outlets");
        window->addSubview(rootController->viewShared());
        window->makeKeyAndVisible();
        return true;
    }
    void applicationDidBecomeActive() override { calls().push_back("active"); }
    void applicationWillResignActive() override { calls().push_back("resign"); }
    void applicationDidEnterBackground() override { calls().push_back("background"); }
    void applicationWillEnterForeground() override { calls().push_back("foreground"); }
    void applicationWillTerminate() override { calls().push_back("terminate"); }
};

constexpr const char* mainWindow = R"({
  "objects": [
    { "id": "delegate", "class": "RecordingDelegate" },
    { "id": "window", "class": "Window" },
    { "id": "root", "class": "ViewController" },
    { "id": "menuView", "class": "View", "frame": [0, 0, 320, 480], "backgroundColor": "#1D2733" } ],
  "connections": [
    { "object": "delegate", "outlet": "window", "to": "window" },
    { "object": "delegate", "outlet": "rootController", "to": "root" },
    { "object": "root", "outlet": "view", "to": "menuView" } ],
  "outlets": { "delegate": "delegate" }
})";

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        calls().clear();
        kit::InterfaceLoader::registerClass("RecordingDelegate", [] { return std::make_shared<RecordingDelegate>(); });
        resources.writeInterface("MainWindow", mainWindow);
    }
    TemporaryResources resources;
    backend::Harness harness { resourcesAt(resources.path()) };
};

TEST_F(ApplicationTest, LaunchCreatesTheDelegateWindowAndRootControllerThenLaunchesAndBecomesActive)
{
    ASSERT_TRUE(harness.launch());
    EXPECT_EQ(calls(), (std::vector<std::string> { "launch", "active" }));
    auto* delegate = dynamic_cast<RecordingDelegate*>(kit::Application::shared().delegate());
    ASSERT_NE(delegate, nullptr);
    EXPECT_EQ(harness.window(), delegate->window.get());
    EXPECT_EQ(delegate->rootController->view()->backgroundColor(), kit::Color::hex(0x1D2733));
    EXPECT_EQ(delegate->rootController->view()->superview(), harness.window());
    EXPECT_TRUE(kit::Application::shared().isActive());
}

TEST_F(ApplicationTest, LaunchWithoutAMainDescriptionFails)
{
    EXPECT_FALSE(harness.launch("Missing"));
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(kit::Application::shared().delegate(), nullptr);
}

struct LifecycleCase {
    const char* name;
    std::function<void(backend::Harness&)> steps;
    std::vector<std::string> expected; // after launch, active
};

class LifecycleTest : public ApplicationTest, public ::testing::WithParamInterface<LifecycleCase> { };

TEST_P(LifecycleTest, DesktopEventsMapToThePhonesCallbacksInOrder)
{
    ASSERT_TRUE(harness.launch());
    calls().clear();
    GetParam().steps(harness);
    EXPECT_EQ(calls(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, LifecycleTest,
    ::testing::Values(LifecycleCase { "focusLostAndBack",
                          [](backend::Harness& h) {
                              h.loseFocus();
                              h.gainFocus();
                          },
                          { "resign", "active" } },
        LifecycleCase { "focusLostTwiceResignsOnce",
            [](backend::Harness& h) {
                h.loseFocus();
                h.loseFocus();
                h.gainFocus();
                h.gainFocus();
            },
            { "resign", "active" } },
        LifecycleCase { "minimisedAndRestored",
            [](backend::Harness& h) {
                h.minimise();
                h.restore();
            },
            { "resign", "background", "foreground", "active" } },
        LifecycleCase { "focusLostThenMinimised",
            [](backend::Harness& h) {
                h.loseFocus();
                h.minimise();
                h.gainFocus(); // a hidden program does not become active on focus
                h.restore();
            },
            { "resign", "background", "foreground", "active" } },
        LifecycleCase { "closed", [](backend::Harness& h) { h.close(); }, { "resign", "background", "terminate" } },
        LifecycleCase { "closedWhileMinimised",
            [](backend::Harness& h) {
                h.minimise();
                h.close();
            },
            { "resign", "background", "terminate" } },
        LifecycleCase { "closedTwiceTerminatesOnce",
            [](backend::Harness& h) {
                h.close();
                h.close();
                h.gainFocus();
                h.restore();
            },
            { "resign", "background", "terminate" } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplicationTest, CloseEndsTheRunLoop)
{
    ASSERT_TRUE(harness.launch());
    harness.close();
    EXPECT_TRUE(kit::RunLoop::main().isQuitting());
}

TEST_F(ApplicationTest, MinimisedGameClockDoesNotRunDown)
{
    ASSERT_TRUE(harness.launch());
    int seconds = 0;
    auto clock = kit::Timer::scheduled(1.0, true, {}, [&] { ++seconds; });
    harness.advance(2.5);
    harness.minimise();
    harness.advance(60);
    harness.restore();
    harness.advance(0.4);
    // 2 before, 1 late firing on return, and the next slot at 63.0 is not yet due.
    EXPECT_EQ(seconds, 3);
}

TEST_F(ApplicationTest, RunLaunchesAndLoopsUntilTheWindowIsClosed)
{
    harness.platform().pushEvent(kit::Event::make(kit::Event::Type::Quit));
    char name[] = "Quillix";
    char* argv[] = { name, nullptr };
    EXPECT_EQ(kit::applicationMain(1, argv, harness.platform()), 0);
    EXPECT_EQ(calls(), (std::vector<std::string> { "launch", "active", "resign", "background", "terminate" }));
}

}
