#include "app/AppClasses.h"
#include "app/ApplicationStorage.h"
#include "app/BrelvinAppDelegate.h"
#include "app/MainViewController.h"
#include "backend/headless/Harness.h"
#include "kit/ImageView.h"
#include "kit/Window.h"
#include "network/GameNetworkClient.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerAppClasses();
        ApplicationStorage::sharedStorage()->resetForTesting();
        GameNetworkClient::shutdownForTesting();
        GameNetworkClient::setCallObserver([this](const std::string& call) { calls.push_back(call); });
    }
    void TearDown() override
    {
        GameNetworkClient::setCallObserver({});
        GameNetworkClient::shutdownForTesting();
        ApplicationStorage::sharedStorage()->resetForTesting();
    }
    GameSettings& settings() { return *ApplicationStorage::sharedStorage()->gameSettings(); }
    std::string dataFile() const { return GameSettings::dataFilePath("quillixData"); }

    backend::Harness harness;
    std::vector<std::string> calls;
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

    // The client starts last in launch; then the program becomes active.
    EXPECT_EQ(calls, (std::vector<std::string> { "startService", "notifyDidBecomeActive" }));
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

    harness.restore();
    std::filesystem::remove(dataFile());
    harness.close();
    EXPECT_TRUE(std::filesystem::exists(dataFile())) << "closing the window enters the background first";

    ApplicationStorage::sharedStorage()->resetForTesting();
    settings().loadData();
    EXPECT_EQ(settings().previousScore(), std::optional<GameStatistics>(finished));
}

TEST_F(LaunchTest, AnEarlierGameIsLoadedBeforeTheMenuAppears)
{
    const GameStatistics earlier { { "speed", 12.5f }, { "attention", 50 }, { "reaction", 99 } };
    settings().setPreviousScore(earlier);
    settings().saveData();
    ApplicationStorage::sharedStorage()->resetForTesting();

    ASSERT_TRUE(harness.launch());
    EXPECT_EQ(settings().previousScore(), std::optional<GameStatistics>(earlier));
    harness.snapshot("launch");
}
