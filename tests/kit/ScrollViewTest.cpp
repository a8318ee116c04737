#include "kit/ScrollView.h"
#include "backend/headless/Harness.h"
#include "kit/ImageView.h"
#include "kit/Window.h"

#include <gtest/gtest.h>

#include <memory>

using kit::Point;
using kit::Rect;

namespace {

class ScrollViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scroll->setContentSize({ 300, 1000 });
        // Content that takes no touches, as the how-to-play picture is.
        scroll->addSubview(std::make_shared<kit::ImageView>(Rect { 0, 0, 300, 1000 }));
        window->makeKeyAndVisible();
    }

    backend::Harness harness;
    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    kit::ScrollView* scroll = window->addSubview(std::make_shared<kit::ScrollView>(Rect { 10, 40, 300, 400 }));
};

TEST_F(ScrollViewTest, ContentOffsetIsTheBoundsOriginAndItClipsToBounds)
{
    EXPECT_TRUE(scroll->clipsToBounds());
    scroll->setContentOffset({ 0, 250 });
    EXPECT_EQ(scroll->bounds().origin, (Point { 0, 250 }));
    EXPECT_EQ(scroll->frame(), (Rect { 10, 40, 300, 400 })) << "scrolling does not move the view";
    EXPECT_EQ(scroll->maximumContentOffset(), (Point { 0, 600 }));
}

TEST_F(ScrollViewTest, DraggingMovesTheContentWithTheFingerClampedAtBothEnds)
{
    harness.press({ 100, 400 });
    harness.move({ 100, 300 });
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 100 }));
    harness.move({ 100, -900 });
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 600 })) << "clamped at the bottom";
    harness.move({ 120, 500 });
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 0 })) << "clamped at the top, and never sideways";
    harness.release({ 120, 350 });
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 50 }));
}

TEST_F(ScrollViewTest, WheelScrollsAndClamps)
{
    harness.scroll({ 100, 200 }, 120);
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 120 }));
    harness.scroll({ 100, 200 }, -500);
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 0 }));
    harness.scroll({ 100, 200 }, 5000);
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 600 }));
    harness.scroll({ 5, 5 }, -100);
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 600 })) << "the wheel outside the scroll view does nothing to it";
}

TEST_F(ScrollViewTest, ShrinkingTheContentPullsTheOffsetBackAndSmallContentDoesNotScroll)
{
    scroll->setContentOffset({ 0, 600 });
    scroll->setContentSize({ 300, 500 });
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 100 }));
    scroll->setContentSize({ 300, 200 });
    harness.scroll({ 100, 200 }, 50);
    EXPECT_EQ(scroll->contentOffset(), (Point { 0, 0 }));
}

TEST_F(ScrollViewTest, ScrolledContentIsHitWhereItIsDrawn)
{
    auto* button = scroll->addSubview(std::make_shared<kit::View>(Rect { 0, 500, 300, 50 }));
    scroll->setContentOffset({ 0, 400 });
    // Content y 500 shows at scroll y 100, window y 140.
    EXPECT_EQ(window->hitTest({ 50, 160 }), button);
    scroll->setContentOffset({ 0, 0 });
    EXPECT_NE(window->hitTest({ 50, 160 }), button);
}

}
