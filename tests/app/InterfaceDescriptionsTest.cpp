#include "app/AppClasses.h"
#include "app/FlipsideViewController.h"
#include "app/HowToPlayViewController.h"
#include "backend/headless/Harness.h"
#include "kit/Application.h"
#include "kit/InterfaceLoader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// Every interface description the game ships, loaded for the owner the game
// loads it for: a class, outlet or action name that nothing answers to is a
// failure here, where at run time it would only be a log line.
TEST(InterfaceDescriptions, EveryShippedDescriptionConnectsEveryNameItGives)
{
    const fs::path resources = fs::path(QUILLIX_SOURCE_DIR) / "resources";
    backend::Harness::Options options;
    options.resourceDirectory = resources.string();
    backend::Harness harness(options);
    registerAppClasses();

    const std::map<std::string, std::function<std::shared_ptr<kit::Object>()>> owners = {
        { "MainWindow", [] { return std::make_shared<kit::MainInterfaceOwner>(); } },
        { "FlipsideView", [] { return std::make_shared<FlipsideViewController>("FlipsideView"); } },
        { "HowToPlayView", [] { return std::make_shared<HowToPlayViewController>("HowToPlayView"); } },
    };
    std::set<std::string> shipped;
    for (const auto& entry : fs::directory_iterator(resources / "interface")) {
        if (entry.path().extension() == ".json")
            shipped.insert(entry.path().stem().string());
    }
    ASSERT_FALSE(shipped.empty());
    for (const auto& name : shipped) {
        auto owner = owners.find(name);
        if (owner == owners.end()) {
            ADD_FAILURE() << name << ".json is shipped but this test does not know what it is loaded for";
            continue;
        }
        auto object = owner->second();
        auto result = kit::InterfaceLoader::load(name, object.get(), kit::InterfaceLoader::Failure::Returned);
        EXPECT_TRUE(result.ok) << name << ": " << result.problem;
        for (const auto& unconnected : result.unconnected)
            ADD_FAILURE() << name << ": no " << unconnected;
    }
}

}
