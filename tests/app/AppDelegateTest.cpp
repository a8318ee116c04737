#include "app/AchievementIds.h"
#include "app/ApplicationStorage.h"
#include "app/BrelvinAppDelegate.h"
#include "app/MainViewController.h"
#include "backend/headless/Harness.h"
#include "kit/Application.h"
#include "kit/Log.h"
#include "kit/Paths.h"
#include "kit/Window.h"
#include "network/GameNetworkClient.h"
#include "network/GameNetworkStore.h"
#include "tests/support/ApplicationStorageTestApi.h"
#include "tests/support/ClientCalls.h"
#include "tests/support/GameNetworkTestApi.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Everything the delegate says to the client, arguments included, and to
// the log, in order.
class Recorder {
public:
    Recorder()
    {
        GameNetworkTestApi::setCallRecorder([this](const GameNetworkTestApi::Call& call) {
            events.push_back("client " + network::describe(call));
            if (onCall)
                onCall(call.name);
        });
        kit::Log::setSink([this](const std::string& line) { events.push_back("log " + line); });
    }
    ~Recorder()
    {
        GameNetworkTestApi::setCallRecorder({});
        kit::Log::setSink({});
    }
    std::vector<std::string> calls(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const auto& event : events)
            if (event.rfind(prefix, 0) == 0)
                found.push_back(event);
        return found;
    }

    std::vector<std::string> events;
    std::function<void(const std::string&)> onCall;
};

// A menu that notes, when it loads, what launch has done so far.
class ObservingMenu : public MainViewController {
public:
    void viewDidLoad() override
    {
        previousScoreAtLoad = ApplicationStorage::sharedStorage()->gameSettings()->previousScore();
        windowWasKeyAtLoad = window && window->isKeyWindow();
        MainViewController::viewDidLoad();
    }
    std::optional<GameStatistics> previousScoreAtLoad;
    bool windowWasKeyAtLoad { true };
    kit::Window* window { nullptr };
};

class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ApplicationStorageTestApi::reset();
        GameNetworkTestApi::shutdown();
        delegate = std::make_shared<BrelvinAppDelegate>();
        window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 480));
        menu = std::make_shared<ObservingMenu>();
        menu->window = window.get();
        ASSERT_TRUE(menu->setOutlet("menuView", std::make_shared<kit::View>(kit::Rect(0, 0, 320, 480))));
        ASSERT_TRUE(delegate->setOutlet("window", window));
        ASSERT_TRUE(delegate->setOutlet("mainViewController", menu));
    }
    void TearDown() override
    {
        GameNetworkTestApi::shutdown();
        ApplicationStorageTestApi::reset();
    }

    GameSettings& settings() { return *ApplicationStorage::sharedStorage()->gameSettings(); }
    std::string dataFile() const { return GameSettings::dataFilePath("quillixData"); }

    backend::Harness harness; // temporary documents folder, headless platform
    std::shared_ptr<BrelvinAppDelegate> delegate;
    std::shared_ptr<kit::Window> window;
    std::shared_ptr<ObservingMenu> menu;
};

const GameStatistics lastGame { { "speed", 71.5f }, { "attention", 88 }, { "reaction", 42.25f } };

}

TEST_F(AppDelegateTest, OutletsAcceptOnlyTheirKinds)
{
    EXPECT_FALSE(delegate->setOutlet("window", std::make_shared<kit::View>()));
    EXPECT_FALSE(delegate->setOutlet("mainViewController", std::make_shared<kit::View>()));
    EXPECT_FALSE(delegate->setOutlet("noSuchOutlet", window));
    EXPECT_EQ(delegate->window(), window);
    EXPECT_EQ(delegate->mainViewController(), menu);
}

TEST_F(AppDelegateTest, LaunchLoadsThenShowsTheMenuThenTheWindowThenStartsTheClient)
{
    // A data file from an earlier run.
    settings().setPreviousScore(lastGame);
    settings().saveData();
    ASSERT_TRUE(std::filesystem::exists(dataFile()));
    ApplicationStorageTestApi::reset();

    Recorder recorder;
    bool menuInWindowAtStart = false;
    bool windowKeyAtStart = false;
    recorder.onCall = [&](const std::string& call) {
        if (call != "startService")
            return;
        menuInWindowAtStart = menu->isViewLoaded() && menu->view()->superview() == window.get();
        windowKeyAtStart = kit::Application::shared().keyWindow() == window.get() && window->isKeyWindow();
    };

    EXPECT_TRUE(delegate->applicationDidFinishLaunching());

    EXPECT_EQ(delegate->applicationStorage(), ApplicationStorage::sharedStorage());
    EXPECT_EQ(menu->previousScoreAtLoad, std::optional<GameStatistics>(lastGame)) << "loaded before the menu";
    EXPECT_FALSE(menu->windowWasKeyAtLoad) << "the menu is added before the window is shown";
    EXPECT_TRUE(menuInWindowAtStart);
    EXPECT_TRUE(windowKeyAtStart);
    // The build's key and secret, in that order, and the game's name.
    EXPECT_EQ(recorder.calls("client "),
        std::vector<std::string> {
            "client startService(" + expectedProductKey() + ", " + expectedProductSecret() + ", Quillix)" });
    // The menu took the delegate and the store when it loaded.
    EXPECT_EQ(menu->applicationStorage(), ApplicationStorage::sharedStorage());
    EXPECT_NE(menu->menuHolder(), nullptr);
    // A key and secret of the same length could be swapped unseen.
    if (expectedProductKey().empty())
        GTEST_SKIP() << "this build has no product key and secret; ./test configures made-up ones";
    EXPECT_EQ(expectedProductKey().size(), 21u);
    EXPECT_EQ(expectedProductSecret().size(), 43u);
}

TEST_F(AppDelegateTest, FirstLaunchWithoutADataFileKeepsTheDefaults)
{
    ASSERT_FALSE(std::filesystem::exists(dataFile()));
    EXPECT_TRUE(delegate->applicationDidFinishLaunching());
    EXPECT_EQ(settings().previousScore(), std::optional<GameStatistics>(GameStatistics {}));
    EXPECT_TRUE(settings().soundOn());
}

TEST_F(AppDelegateTest, LifecycleNoticesAreForwardedOneEach)
{
    delegate->applicationDidFinishLaunching();
    Recorder recorder;
    delegate->applicationWillResignActive();
    delegate->applicationDidEnterBackground();
    delegate->applicationWillEnterForeground();
    delegate->applicationDidBecomeActive();
    EXPECT_EQ(recorder.calls("client "),
        (std::vector<std::string> { "client notifyWillResignActive()", "client notifyDidEnterBackground()",
            "client notifyWillEnterForeground()", "client notifyDidBecomeActive()" }));
}

TEST_F(AppDelegateTest, EnteringTheBackgroundTellsTheClientFirstThenWritesTheFile)
{
    delegate->applicationDidFinishLaunching();
    settings().setPreviousScore(lastGame);

    Recorder recorder;
    bool fileExistedAtNotice = true;
    recorder.onCall = [&](const std::string& call) {
        if (call == "notifyDidEnterBackground")
            fileExistedAtNotice = std::filesystem::exists(dataFile());
    };
    delegate->applicationDidEnterBackground();

    EXPECT_FALSE(fileExistedAtNotice);
    ASSERT_TRUE(std::filesystem::exists(dataFile()));
    ApplicationStorageTestApi::reset();
    settings().loadData();
    EXPECT_EQ(settings().previousScore(), std::optional<GameStatistics>(lastGame));
}

TEST_F(AppDelegateTest, TerminatingOrAMemoryWarningSavesAndChangesNothing)
{
    delegate->applicationDidFinishLaunching();
    settings().setPreviousScore(lastGame);
    settings().setSoundOn(false);

    Recorder recorder;
    delegate->applicationDidReceiveMemoryWarning();
    delegate->applicationWillTerminate();

    EXPECT_FALSE(std::filesystem::exists(dataFile()));
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_EQ(settings().previousScore(), std::optional<GameStatistics>(lastGame));
    EXPECT_FALSE(settings().soundOn());
    EXPECT_EQ(delegate->window(), window);
    EXPECT_EQ(delegate->mainViewController(), menu);
}

TEST_F(AppDelegateTest, ToggleSoundTwiceLeavesItAsItWas)
{
    for (bool start : { true, false }) {
        settings().setSoundOn(start);
        delegate->toggleSound();
        EXPECT_EQ(settings().soundOn(), !start);
        delegate->toggleSound();
        EXPECT_EQ(settings().soundOn(), start);
    }
}

TEST_F(AppDelegateTest, EveryAchievementCallLogsAndCallsTheClientAgain)
{
    Recorder recorder;
    const std::string id = AchievementIds::spotlessRound;
    for (int i = 0; i < 3; ++i)
        delegate->getAchievement(id);
    // Complete, at 100 percent, with the service's own notice.
    std::vector<std::string> once { "log Attempted to give achievement: " + id,
        "client awardAchievement(" + id + ", 100, true)" };
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(recorder.events, expected);
}

TEST_F(AppDelegateTest, HighScoreIsLoggedWithItsLeaderboardThenSubmitted)
{
    struct Case {
        std::optional<std::string> leaderboard;
        int32_t score;
        const char* line;
        const char* call;
    };
    // Both completion callbacks are left empty.
    const Case cases[] = {
        { "471354", 0, "Highscore of 0 given to leaderboard 471354", "postHighScore(0, 471354, empty, empty)" },
        { "471384", 123456, "Highscore of 123456 given to leaderboard 471384",
            "postHighScore(123456, 471384, empty, empty)" },
        { "471364", INT32_MAX, "Highscore of 2147483647 given to leaderboard 471364",
            "postHighScore(2147483647, 471364, empty, empty)" },
        // The phone's log prints an absent text this way.
        { std::nullopt, 5, "Highscore of 5 given to leaderboard (null)", "postHighScore(5, , empty, empty)" },
    };
    for (const auto& c : cases) {
        settings().setHighscoreCode(c.leaderboard);
        Recorder recorder;
        delegate->saveHighScore(c.score);
        EXPECT_EQ(recorder.events,
            (std::vector<std::string> { std::string("log ") + c.line, std::string("client ") + c.call }));
    }

    // What the service kept: each score unchanged under its leaderboard.
    GameNetworkTestApi::shutdown();
    network::GameNetworkStore store;
    store.open(kit::Paths::documentsDirectory());
    for (const auto& c : cases) {
        if (!c.leaderboard)
            continue;
        auto scores = store.scoreHistory(*c.leaderboard);
        ASSERT_EQ(scores.size(), 1u) << *c.leaderboard;
        EXPECT_EQ(scores[0].score, c.score) << *c.leaderboard;
    }
    store.close();
}

TEST_F(AppDelegateTest, HighscoresOpensTheDashboard)
{
    delegate->applicationDidFinishLaunching();
    Recorder recorder;
    delegate->openGameNetwork();
    EXPECT_EQ(recorder.calls("client "), std::vector<std::string> { "client presentDashboard()" });
}
