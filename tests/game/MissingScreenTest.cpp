// A screen whose interface description is missing from the resources is not
// shown: the player stays where they were, and one log line says what is
// missing. Through the real program, from the menu and from the pause overlay.
#include "app/AppClasses.h"
#include "app/ApplicationStorage.h"
#include "app/BrelvinAppDelegate.h"
#include "app/FlipsideViewController.h"
#include "app/HowToPlayViewController.h"
#include "app/MainViewController.h"
#include "backend/headless/Harness.h"
#include "kit/Button.h"
#include "kit/Paths.h"
#include "kit/Window.h"
#include "network/GameNetworkClient.h"
#include "tests/support/ApplicationStorageTestApi.h"
#include "tests/support/FlipsideTestApi.h"
#include "tests/support/GameNetworkTestApi.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// The program's resources, less one interface description: links to the real
// files, in a folder removed afterwards.
class ResourcesWithout {
public:
    explicit ResourcesWithout(const std::string& missing)
    {
        fs::path real = kit::Paths::resourceDirectory();
        std::string pattern = (fs::temp_directory_path() / "quillix-missing-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        m_path = pattern;
        for (const auto& entry : fs::directory_iterator(real)) {
            if (entry.path().filename() != "interface")
                fs::create_directory_symlink(entry.path(), fs::path(m_path) / entry.path().filename());
        }
        fs::create_directory(fs::path(m_path) / "interface");
        for (const auto& entry : fs::directory_iterator(real / "interface")) {
            if (entry.path().filename() != missing + ".json")
                fs::create_symlink(entry.path(), fs::path(m_path) / "interface" / entry.path().filename());
        }
    }
    ~ResourcesWithout()
    {
        std::error_code error;
        fs::remove_all(m_path, error);
    }
    ResourcesWithout(const ResourcesWithout&) = delete;
    ResourcesWithout& operator=(const ResourcesWithout&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

backend::Harness::Options resourcesAt(const std::string& path)
{
    backend::Harness::Options options;
    options.resourceDirectory = path;
    return options;
}

class MissingScreen : public ::testing::Test {
protected:
    void start(const std::string& missing)
    {
        registerAppClasses();
        ApplicationStorageTestApi::reset();
        GameNetworkTestApi::shutdown();
        resources = std::make_unique<ResourcesWithout>(missing);
        harness = std::make_unique<backend::Harness>(resourcesAt(resources->path()));
        ASSERT_TRUE(harness->launch());
        harness->advance(0.1);
    }
    void TearDown() override
    {
        GameNetworkTestApi::shutdown();
        harness.reset();
        kit::Paths::setResourceDirectory("");
        ApplicationStorageTestApi::reset();
    }

    MainViewController* menu() const { return BrelvinAppDelegate::shared()->mainViewController().get(); }

    bool tapTitled(const std::string& title)
    {
        kit::Button* button = harness->buttonTitled(title);
        return button && harness->tap(button);
    }

    int linesNaming(const std::string& text) const
    {
        int count = 0;
        for (const auto& line : harness->logLines())
            count += line.find(text) != std::string::npos;
        return count;
    }

    std::unique_ptr<ResourcesWithout> resources;
    std::unique_ptr<backend::Harness> harness;
};

TEST_F(MissingScreen, ADifficultyWithoutThePlayScreenLeavesThePlayerOnTheMenu)
{
    start("FlipsideView");
    ASSERT_TRUE(tapTitled("New game"));
    harness->advance(0.6);
    ASSERT_TRUE(tapTitled("Easy"));
    harness->advance(2);
    EXPECT_EQ(menu()->modalViewController(), nullptr);
    EXPECT_EQ(menu()->view()->window(), harness->window());
    EXPECT_EQ(linesNaming("FlipsideView"), 1);
    EXPECT_EQ(linesNaming("FlipsideView.json; the screen is not shown"), 1);

    // The menu goes on working: its other screens open and close.
    ASSERT_TRUE(tapTitled("How to play"));
    harness->advance(1);
    ASSERT_NE(dynamic_cast<HowToPlayViewController*>(menu()->modalViewController()), nullptr);
    ASSERT_TRUE(tapTitled("Done"));
    harness->advance(1);
    EXPECT_EQ(menu()->modalViewController(), nullptr);
    EXPECT_EQ(menu()->view()->window(), harness->window());
}

TEST_F(MissingScreen, HowToPlayWithoutItsDescriptionStaysOnTheMenuAndOnThePausedGame)
{
    start("HowToPlayView");
    ASSERT_TRUE(tapTitled("How to play"));
    harness->advance(1);
    EXPECT_EQ(menu()->modalViewController(), nullptr);
    EXPECT_EQ(menu()->view()->window(), harness->window());
    EXPECT_EQ(linesNaming("HowToPlayView"), 1);

    // From the pause overlay of a game: the paused game stays.
    ASSERT_TRUE(tapTitled("New game"));
    harness->advance(0.6);
    ASSERT_TRUE(tapTitled("Easy"));
    harness->advance(2);
    auto* game = dynamic_cast<FlipsideViewController*>(menu()->modalViewController());
    ASSERT_NE(game, nullptr);
    harness->tap(kit::Point { 290, 32 });
    harness->advance(0.6);
    ASSERT_NE(harness->buttonTitled("Return to game"), nullptr);
    ASSERT_TRUE(tapTitled("How to play"));
    harness->advance(1);
    EXPECT_EQ(game->modalViewController(), nullptr);
    EXPECT_EQ(game->view()->window(), harness->window());
    EXPECT_NE(harness->buttonTitled("Return to game"), nullptr);
    EXPECT_EQ(linesNaming("HowToPlayView"), 2);
    ASSERT_TRUE(tapTitled("Return to game"));
    harness->advance(0.6);
    EXPECT_TRUE(FlipsideTestApi(*game).isLightboxHidden());
}

}
