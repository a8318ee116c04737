#pragma once

// A play screen in a bare window on the headless platform, with the
// settings of one difficulty written by hand, as the menu would.

#include "app/AchievementIds.h"
#include "app/ApplicationStorage.h"
#include "app/BrelvinAppDelegate.h"
#include "app/DifficultyPresets.h"
#include "app/FlipsideCells.h"
#include "app/FlipsideViewController.h"
#include "app/GameSettings.h"
#include "app/GraphView.h"
#include "app/PowerUpKind.h"
#include "backend/headless/Harness.h"
#include "kit/Application.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Random.h"
#include "kit/Timer.h"
#include "kit/Window.h"
#include "network/GameNetworkClient.h"
#include "tests/support/ApplicationStorageTestApi.h"
#include "tests/support/FlipsideTestApi.h"
#include "tests/support/GameNetworkTestApi.h"
#include "tests/support/PlayScreenPairs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using FlipsideCells::CellLook;

class RecordingPresenter : public FlipsideViewControllerDelegate {
public:
    void flipsideViewControllerDidFinish(FlipsideViewController* controller) override
    {
        ++finished;
        last = controller;
    }
    int finished { 0 };
    FlipsideViewController* last { nullptr };
};

class FlipsideFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        harness = std::make_unique<backend::Harness>();
        ApplicationStorageTestApi::reset();
        kit::Application::shared().setDelegate(std::make_shared<BrelvinAppDelegate>());
        kit::Random::clearScript();
        GameNetworkTestApi::setCallObserver([this](const std::string& call) { networkCalls.push_back(call); });
    }

    void TearDown() override
    {
        screen.reset();
        window.reset();
        kit::Random::clearScript();
        GameNetworkTestApi::setCallObserver({});
        GameNetworkTestApi::shutdown();
        harness.reset();
        FlipsideTestApi::setMathPower(false);
    }

    static GameSettings& settings() { return *ApplicationStorage::sharedStorage()->gameSettings(); }

    static void usePreset(std::string_view key) { applyDifficultyPreset(*findDifficultyPreset(key), settings()); }

    // The menu's part: a new screen from "FlipsideView", this fixture as its
    // presenter; loading its view sets it up and starts round 1.
    FlipsideViewController& start()
    {
        if (!window) {
            window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 480));
            window->makeKeyAndVisible();
        }
        screen = std::make_shared<FlipsideViewController>("FlipsideView");
        screen->setDelegate(&presenter);
        window->addSubview(screen->viewShared());
        return *screen;
    }

    // Takes the screen off the window and lets it go.
    void dismiss()
    {
        if (screen && screen->isViewLoaded())
            screen->view()->removeFromSuperview();
        screen.reset();
    }

    kit::Button* cell(int k) const { return FlipsideCells::cellAt(screen->interfaceView().get(), k); }

    int cellCount() const { return FlipsideCells::countFor(screen->gridSize()); }

    static bool shows(const kit::Button* b, CellLook look) { return FlipsideCells::lookOf(*b) == look; }
    static bool showsHighlighted(const kit::Button* b, CellLook look)
    {
        return b->backgroundImage(kit::Button::State::Highlighted) == kit::Image::named(FlipsideCells::imageName(look));
    }
    // A power-up's badge, by the base name of its picture.
    static bool showsBadge(const kit::Button* b, const std::string& image)
    {
        return FlipsideCells::lookOf(*b) == CellLook::PowerUp
            && b->backgroundImage(kit::Button::State::Normal) == kit::Image::named(image + ".png");
    }
    static bool isNumberInPlay(const kit::Button* b) { return playscreenpairs::isNumberInPlay(b); }

    // Puts chosen numbers on the first cells, for a small fixture.
    void setNumbers(const std::vector<int>& numbers)
    {
        int k = 0;
        for (int n : numbers) {
            while (!isNumberInPlay(cell(k)))
                ++k;
            cell(k++)->setTitle(std::to_string(n));
        }
    }
    kit::Button* cellShowing(int number, int skip = 0) const
    {
        for (int k = 0; k < cellCount(); ++k) {
            kit::Button* b = cell(k);
            if (b && b->title() == std::to_string(number) && isNumberInPlay(b) && skip-- == 0)
                return b;
        }
        return nullptr;
    }

    // A tap as the player makes it: press and release over the cell.
    void tap(kit::Button* b)
    {
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(harness->tap(b)) << "cell " << b->tag() << " could not be tapped";
    }

    // A valid pair as the player finds it: from the operator and the target
    // on the task line and the titles of the cells in play.
    std::optional<std::pair<kit::Button*, kit::Button*>> findPair() const { return firstPair(true); }
    std::optional<std::pair<kit::Button*, kit::Button*>> findWrongPair() const { return firstPair(false); }

    std::optional<std::pair<kit::Button*, kit::Button*>> firstPair(bool correct) const
    {
        return playscreenpairs::firstPair(*screen, correct);
    }

    // Achievement ids in the order the application delegate was asked for them.
    std::vector<std::string> achievements() const
    {
        std::vector<std::string> ids;
        const std::string prefix = "Attempted to give achievement: ";
        for (const auto& line : harness->logLines()) {
            auto at = line.find(prefix);
            if (at != std::string::npos)
                ids.push_back(line.substr(at + prefix.size()));
        }
        return ids;
    }
    int count(const std::vector<std::string>& list, const std::string& value) const
    {
        return static_cast<int>(std::count(list.begin(), list.end(), value));
    }
    // Index of the first log line containing `text`, or -1.
    int logIndex(const std::string& text) const
    {
        const auto& lines = harness->logLines();
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find(text) != std::string::npos)
                return static_cast<int>(i);
        }
        return -1;
    }
    int logCount(const std::string& text) const
    {
        int n = 0;
        for (const auto& line : harness->logLines())
            n += line.find(text) != std::string::npos;
        return n;
    }
    int soundCount(const std::string& name) const
    {
        int n = 0;
        for (const auto& s : harness->soundNames())
            n += s == name;
        return n;
    }

    static bool stopped(const std::shared_ptr<kit::Timer>& timer)
    {
        return !timer || !timer->isValid() || std::isinf(timer->fireDate());
    }

    std::unique_ptr<backend::Harness> harness;
    std::shared_ptr<kit::Window> window;
    std::shared_ptr<FlipsideViewController> screen;
    RecordingPresenter presenter;
    std::vector<std::string> networkCalls;
};
