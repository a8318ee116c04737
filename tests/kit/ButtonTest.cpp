#include "kit/Button.h"
#include "backend/headless/Harness.h"
#include "kit/Image.h"
#include "kit/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using kit::Button;
using kit::Rect;
using State = kit::Button::State;

namespace {

class ButtonTest : public ::testing::Test {
protected:
    void SetUp() override { window->makeKeyAndVisible(); }

    backend::Harness harness;
    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    Button* button = window->addSubview(std::make_shared<Button>(Rect { 100, 100, 60, 40 }));
    std::vector<std::string> fired;
    kit::Action record(const std::string& name)
    {
        return [this, name](kit::Object* sender) {
            EXPECT_EQ(sender, button);
            fired.push_back(name);
        };
    }
};

TEST_F(ButtonTest, HighlightedStateFallsBackToTheNormalOne)
{
    auto normal = kit::Image::named("cellNormal.png");
    button->setTitle("7");
    button->setTitleColor(kit::Color::white());
    button->setBackgroundImage(normal);
    EXPECT_EQ(button->title(State::Highlighted), "") << "the state's own title";
    EXPECT_EQ(button->titleColor(State::Highlighted), kit::Color::white());
    EXPECT_EQ(button->backgroundImage(State::Highlighted), nullptr);

    harness.press({ 130, 120 });
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_EQ(button->currentTitle(), "7");
    EXPECT_EQ(button->currentBackgroundImage(), normal);
    harness.release({ 130, 120 });
}

TEST_F(ButtonTest, HighlightedValuesShowOnlyWhilePressedAndTheFingerIsInside)
{
    auto normal = kit::Image::named("cellNormal.png");
    auto pressed = kit::Image::named("cellPressed.png");
    button->setTitle("Play");
    button->setTitle("Go!", State::Highlighted);
    button->setTitleColor(kit::Color::black(), State::Highlighted);
    button->setBackgroundImage(normal);
    button->setBackgroundImage(pressed, State::Highlighted);

    EXPECT_EQ(button->currentTitle(), "Play");
    harness.press({ 130, 120 });
    EXPECT_EQ(button->currentBackgroundImage(), pressed);
    EXPECT_EQ(button->currentTitle(), "Go!");
    EXPECT_EQ(button->currentTitleColor(), kit::Color::black());
    harness.move({ 300, 300 });
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(button->currentBackgroundImage(), normal);
    harness.move({ 110, 110 });
    EXPECT_TRUE(button->isHighlighted());
    harness.release({ 110, 110 });
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(button->currentBackgroundImage(), normal);
    EXPECT_EQ(button->currentTitle(), "Play");
}

TEST_F(ButtonTest, TouchUpInsideFiresOnlyForAReleaseInside)
{
    button->addAction("pick", record("pick"));
    struct Path {
        std::vector<kit::Point> points; // press, moves..., release
        bool fires;
    };
    const std::vector<Path> paths = {
        { { { 130, 120 }, { 130, 120 } }, true },
        { { { 130, 120 }, { 10, 10 }, { 130, 120 } }, true }, // dragged out and back in
        { { { 130, 120 }, { 10, 10 } }, false }, // released outside
        { { { 159, 139 }, { 160, 140 } }, false }, // just past the far corner
        { { { 10, 10 }, { 130, 120 } }, false }, // began elsewhere
    };
    for (const auto& path : paths) {
        fired.clear();
        harness.press(path.points.front());
        for (size_t i = 1; i + 1 < path.points.size(); ++i)
            harness.move(path.points[i]);
        harness.release(path.points.back());
        EXPECT_EQ(fired.size(), path.fires ? 1u : 0u)
            << "path from " << path.points.front().x << "," << path.points.front().y;
    }
}

TEST_F(ButtonTest, ActionsAreAddedAndRemovedByName)
{
    button->addAction("first", record("first"));
    button->addAction("second", record("second"));
    button->addAction("first", record("duplicate"));
    EXPECT_TRUE(button->hasAction("second"));
    harness.tap(button);
    EXPECT_EQ(fired, (std::vector<std::string> { "first", "second" })) << "in order added; a name only once";

    fired.clear();
    button->removeAction("first");
    button->removeAction("absent");
    harness.tap(button);
    EXPECT_EQ(fired, std::vector<std::string> { "second" });
    EXPECT_FALSE(button->hasAction("first"));
}

TEST_F(ButtonTest, AnActionThatRemovesActionsStillLetsThisTapFinish)
{
    button->addAction("first", [&](kit::Object*) {
        fired.push_back("first");
        button->removeAllActions();
    });
    button->addAction("second", record("second"));
    harness.tap(button);
    EXPECT_EQ(fired, (std::vector<std::string> { "first", "second" }));
    fired.clear();
    harness.tap(button);
    EXPECT_TRUE(fired.empty());
}

TEST_F(ButtonTest, ButtonStaysAliveWhenItsActionTearsDownItsScreen)
{
    // The action drops the only owner of the button's tree, as a screen that
    // dismisses itself does; the rest of the tap must run on live objects.
    auto screen = std::make_shared<kit::View>(Rect { 0, 0, 320, 480 });
    auto* inner = screen->addSubview(std::make_shared<Button>(Rect { 0, 0, 50, 50 }));
    std::weak_ptr<kit::View> weakInner = inner->sharedFromThis();
    window->addSubview(screen);
    screen.reset();
    inner->addAction("close", [&](kit::Object* sender) {
        window->subviews().back()->removeFromSuperview();
        EXPECT_FALSE(weakInner.expired());
        static_cast<Button*>(sender)->setTitle("still here");
    });
    inner->addAction(
        "after", [&](kit::Object* sender) { fired.push_back(static_cast<Button*>(sender)->currentTitle()); });
    harness.tap({ 25, 25 });
    EXPECT_EQ(fired, std::vector<std::string> { "still here" });
    EXPECT_TRUE(weakInner.expired()) << "released once the tap is over";
}

TEST_F(ButtonTest, TapOnAViewIsRefusedWhenItCannotBeSeen)
{
    button->addAction("pick", record("pick"));
    button->setHidden(true);
    EXPECT_FALSE(harness.tap(button));
    button->setHidden(false);
    auto loose = std::make_shared<Button>(Rect { 0, 0, 10, 10 });
    EXPECT_FALSE(harness.tap(loose.get())) << "not in the key window";
    button->setFrame({ 300, 100, 60, 40 });
    EXPECT_TRUE(harness.tap(button)) << "a partly visible button is tapped on its visible part";
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(ButtonTest, HarnessFindsTheFrontmostVisibleButtonByTitle)
{
    button->setTitle("Main menu");
    auto* front = window->addSubview(std::make_shared<Button>(Rect { 0, 0, 60, 40 }));
    front->setTitle("Main menu");
    EXPECT_EQ(harness.buttonTitled("Main menu"), front);
    front->setHidden(true);
    EXPECT_EQ(harness.buttonTitled("Main menu"), button);
    EXPECT_EQ(harness.buttonTitled("Nothing"), nullptr);
}

}
