#include "app/AppClasses.h"
#include "app/ApplicationStorage.h"
#include "app/BrelvinAppDelegate.h"
#include "app/MainViewController.h"
#include "backend/headless/Harness.h"
#include "kit/ImageView.h"
#include "kit/InterfaceLoader.h"
#include "kit/Window.h"
#include "network/GameNetworkClient.h"
#include "tests/support/ApplicationStorageTestApi.h"
#include "tests/support/ClientCalls.h"
#include "tests/support/GameNetworkTestApi.h"
#include "tests/support/ReferencePicture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

// The main menu as the main window makes it, noting what the settings held
// when it loaded.
class ObservingMenu : public MainViewController {
public:
    void viewDidLoad() override
    {
        previousScoreAtLoad = ApplicationStorage::sharedStorage()->gameSettings()->previousScore();
        MainViewController::viewDidLoad();
    }
    static inline std::optional<GameStatistics> previousScoreAtLoad;
};

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerAppClasses();
        ApplicationStorageTestApi::reset();
        GameNetworkTestApi::shutdown();
        GameNetworkTestApi::setCallRecorder([this](const GameNetworkTestApi::Call& call) {
            calls.push_back(call.name);
            clientCalls.push_back(call);
        });
    }
    void TearDown() override
    {
        GameNetworkTestApi::setCallRecorder({});
        GameNetworkTestApi::shutdown();
        ApplicationStorageTestApi::reset();
        registerAppClasses();
    }
    GameSettings& settings() { return *ApplicationStorage::sharedStorage()->gameSettings(); }
    std::string dataFile() const { return GameSettings::dataFilePath("quillixData"); }
    // What a fresh launch would read from the data file now.
    std::optional<GameStatistics> recordInTheFile()
    {
        GameSettings reader;
        reader.setPreviousScore(std::nullopt);
        reader.loadData();
        return reader.previousScore();
    }

    backend::Harness harness;
    std::vector<std::string> calls;
    std::vector<GameNetworkTestApi::Call> clientCalls;
};

}

TEST_F(LaunchTest, TheMainWindowBringsUpTheDelegateTheWindowAndTheMenu)
{
    ASSERT_TRUE(harness.launch());
    BrelvinAppDelegate* delegate = BrelvinAppDelegate::shared();
    ASSERT_NE(delegate, nullptr);
    ASSERT_NE(delegate->window(), nullptr);
    ASSERT_NE(delegate->mainViewController(), nullptr);
    EXPECT_EQ(harness.window(), delegate->window().get());
    EXPECT_TRUE(delegate->window()->isKeyWindow());
    EXPECT_EQ(delegate->applicationStorage(), ApplicationStorage::sharedStorage());

    MainViewController* menu = delegate->mainViewController().get();
    ASSERT_TRUE(menu->isViewLoaded());
    EXPECT_EQ(menu->view()->superview(), delegate->window().get());
    EXPECT_EQ(menu->mainDelegate(), delegate);
    ASSERT_NE(menu->numbers(), nullptr);
    EXPECT_EQ(menu->numbers()->image(), kit::Image::named("numbers.png"));
    EXPECT_FALSE(menu->numbers()->image()->isEmpty());
    ASSERT_NE(menu->menuHolder(), nullptr);
    EXPECT_EQ(menu->menuHolder()->superview(), menu->view());

    // The client starts last in launch, with the build's key and secret and
    // the game's name; then the program becomes active.
    EXPECT_EQ(clientCalls,
        (std::vector<GameNetworkTestApi::Call> {
            { "startService", { expectedProductKey(), expectedProductSecret(), "Quillix" } },
            { "notifyDidBecomeActive", {} } }));
}

TEST_F(LaunchTest, MinimisingSavesTheLastGameAndClosingSavesItToo)
{
    ASSERT_TRUE(harness.launch());
    const GameStatistics finished { { "speed", 64 }, { "attention", 91.5f }, { "reaction", 20.75f } };
    settings().setPreviousScore(finished);
    calls.clear();

    harness.minimise();
    EXPECT_EQ(calls, (std::vector<std::string> { "notifyWillResignActive", "notifyDidEnterBackground" }));
    ASSERT_TRUE(std::filesystem::exists(dataFile()));
    EXPECT_EQ(recordInTheFile(), std::optional<GameStatistics>(finished));

    harness.restore();
    std::filesystem::remove(dataFile());
    const GameStatistics later { { "speed", 33 }, { "attention", 12.5f }, { "reaction", 77 } };
    settings().setPreviousScore(later);
    calls.clear();
    harness.close();
    EXPECT_EQ(calls, (std::vector<std::string> { "notifyWillResignActive", "notifyDidEnterBackground" }))
        << "closing the window enters the background first";
    EXPECT_EQ(recordInTheFile(), std::optional<GameStatistics>(later));
}

TEST_F(LaunchTest, AnEarlierGameIsLoadedBeforeTheMenuAppears)
{
    const GameStatistics earlier { { "speed", 12.5f }, { "attention", 50 }, { "reaction", 99 } };
    settings().setPreviousScore(earlier);
    settings().saveData();
    ApplicationStorageTestApi::reset();
    kit::InterfaceLoader::registerClass("MainViewController", [] { return std::make_shared<ObservingMenu>(); });
    ObservingMenu::previousScoreAtLoad.reset();

    ASSERT_TRUE(harness.launch());
    ASSERT_NE(dynamic_cast<ObservingMenu*>(BrelvinAppDelegate::shared()->mainViewController().get()), nullptr);
    EXPECT_EQ(ObservingMenu::previousScoreAtLoad, std::optional<GameStatistics>(earlier))
        << "the menu loaded before the data file was read";
    EXPECT_EQ(settings().previousScore(), std::optional<GameStatistics>(earlier));
    // The first page of the menu, as on any launch.
    EXPECT_TRUE(looksAsDrawn(harness, "menu_first_page"));
}

// Half a real data file, a launch and a close: the half goes aside under its
// date and time, whole, and the close writes a fresh file beside it.
TEST_F(LaunchTest, AHalfWrittenDataFileIsMovedAsideNotWrittenOver)
{
    namespace fs = std::filesystem;
    using Bytes = std::vector<char>;
    auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    Bytes whole = read(fs::path(QUILLIX_SOURCE_DIR) / "tests/fixtures/phone_data.bin");
    ASSERT_FALSE(whole.empty());
    Bytes half(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2));
    fs::create_directories(harness.documentsDirectory());
    std::ofstream(dataFile(), std::ios::binary).write(half.data(), static_cast<std::streamsize>(half.size()));

    ASSERT_TRUE(harness.launch());
    harness.close();

    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(harness.documentsDirectory())) {
        if (entry.path().filename().string().starts_with("quillixData."))
            aside.push_back(entry.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(std::regex_match(aside[0].filename().string(), std::regex(R"(quillixData\.damaged-\d{8}-\d{6})")))
        << aside[0];
    EXPECT_EQ(read(aside[0]), half);
    EXPECT_EQ(recordInTheFile(), GameStatistics {});
    int said = 0;
    for (const auto& line : harness.logLines())
        said += line.find("moved it aside as " + aside[0].string()) != std::string::npos;
    EXPECT_EQ(said, 1);
}
