#include "kit/Animation.h"
#include "backend/headless/Harness.h"
#include "kit/Button.h"
#include "kit/RunLoop.h"
#include "kit/View.h"
#include "kit/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using kit::AffineTransform;
using kit::Rect;
using kit::View;

namespace {

class AnimationTest : public ::testing::Test {
protected:
    backend::Harness harness;
    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    View* view = window->addSubview(std::make_shared<View>(Rect { 0, 100, 100, 50 }));
    std::vector<bool> completions;
    std::function<void(bool)> record()
    {
        return [this](bool finished) { completions.push_back(finished); };
    }
};

TEST(EasingTest, EaseInEaseOutIsClampedSymmetricAndSlowAtBothEnds)
{
    EXPECT_EQ(kit::easeInEaseOut(-1), 0);
    EXPECT_EQ(kit::easeInEaseOut(0), 0);
    EXPECT_EQ(kit::easeInEaseOut(1), 1);
    EXPECT_EQ(kit::easeInEaseOut(2), 1);
    EXPECT_NEAR(kit::easeInEaseOut(0.5f), 0.5f, 1e-4);
    for (float t : { 0.1f, 0.25f, 0.4f })
        EXPECT_NEAR(kit::easeInEaseOut(t) + kit::easeInEaseOut(1 - t), 1, 1e-4) << t;
    EXPECT_LT(kit::easeInEaseOut(0.1f), 0.1f);
    EXPECT_GT(kit::easeInEaseOut(0.9f), 0.9f);
    float previous = 0;
    for (int i = 1; i <= 100; ++i) {
        float value = kit::easeInEaseOut(i / 100.0f);
        EXPECT_GE(value, previous);
        previous = value;
    }
}

// The curve an animation is given is the one its drawn values follow: a
// slow start shows as less than the clock's share of the way a quarter in,
// a slow end as less than its share three quarters in.
TEST_F(AnimationTest, TheDrawnValuesFollowTheCurveTheOptionsName)
{
    using kit::AnimationCurve;
    struct Case {
        AnimationCurve curve;
        const char* name;
        int quarterIn; // sign of (progress - 0.25) a quarter in
        int threeQuartersIn; // sign of (progress - 0.75) three quarters in
    };
    const Case cases[] = {
        { AnimationCurve::EaseInOut, "ease in, ease out", -1, +1 },
        { AnimationCurve::EaseIn, "ease in", -1, -1 },
        { AnimationCurve::EaseOut, "ease out", +1, +1 },
        { AnimationCurve::Linear, "linear", 0, 0 },
    };
    auto sign = [](float d) { return d > 1e-3f ? 1 : (d < -1e-3f ? -1 : 0); };
    for (const auto& c : cases) {
        view->setAlpha(0);
        kit::animate(1.0, 0, { .curve = c.curve }, [&] { view->setAlpha(1); });
        harness.advance(0.25);
        float quarter = view->presentation().alpha;
        harness.advance(0.5);
        float threeQuarters = view->presentation().alpha;
        harness.advance(0.25);
        EXPECT_EQ(sign(quarter - 0.25f), c.quarterIn) << c.name << ": " << quarter;
        EXPECT_EQ(sign(threeQuarters - 0.75f), c.threeQuartersIn) << c.name << ": " << threeQuarters;
        EXPECT_NEAR(quarter, kit::animationCurve(c.curve, 0.25f), 1.0 / 60) << c.name;
        EXPECT_EQ(view->presentation().alpha, 1) << c.name;
    }
}

TEST_F(AnimationTest, ModelValuesChangeAtOnceWhileDrawnValuesEaseFromWhereTheyWere)
{
    kit::animate(0.5, 0, {}, [&] {
        view->setFrame({ -320, 100, 100, 50 });
        view->setAlpha(0);
    });
    EXPECT_EQ(view->frame(), (Rect { -320, 100, 100, 50 })) << "code that reads the frame sees the end state";
    EXPECT_EQ(view->alpha(), 0);
    EXPECT_EQ(view->presentationFrame(), (Rect { 0, 100, 100, 50 }));
    EXPECT_EQ(view->presentation().alpha, 1);

    harness.advance(0.25);
    EXPECT_NEAR(view->presentationFrame().x(), -160, 1);
    EXPECT_NEAR(view->presentation().alpha, 0.5f, 0.01);
    harness.advance(0.05);
    float eased = kit::easeInEaseOut(0.6f);
    EXPECT_NEAR(view->presentation().alpha, 1 - eased, 1e-3);

    harness.advance(0.2);
    EXPECT_EQ(view->presentationFrame(), view->frame());
    EXPECT_EQ(view->presentation().alpha, 0);
}

TEST_F(AnimationTest, CompletionRunsOnceOnTheLoopAfterTheLastPropertyEnds)
{
    kit::animate(
        0.5, 0, {}, [&] { view->setAlpha(0); }, record());
    kit::animate(0.3, 0, {}, [&] { view->setTransform(AffineTransform::translation(10, 0)); });
    harness.advance(0.375);
    EXPECT_TRUE(completions.empty());
    harness.advance(0.125);
    EXPECT_EQ(completions, std::vector<bool> { true }) << "it lands on the end time, not a frame later";
    harness.advance(2);
    EXPECT_EQ(completions.size(), 1u);
}

TEST_F(AnimationTest, CompletionWithNothingChangedRunsAfterTheChangesNotInsideAnimate)
{
    view->setAlpha(0.5f);
    bool returned = false;
    kit::animate(
        0.5, 0, {}, [&] { view->setAlpha(0.5f); },
        [&](bool finished) {
            EXPECT_TRUE(returned);
            completions.push_back(finished);
        });
    returned = true;
    EXPECT_TRUE(completions.empty());
    harness.settle();
    EXPECT_EQ(completions, std::vector<bool> { true });
    EXPECT_FALSE(view->isAnimatingOrInAnimatingAncestor());
}

TEST_F(AnimationTest, DelayHoldsTheStartValueThenAnimates)
{
    kit::animate(
        0.5, 1.0, { .curve = kit::AnimationCurve::Linear }, [&] { view->setAlpha(0); }, record());
    harness.advance(0.9);
    EXPECT_EQ(view->presentation().alpha, 1);
    EXPECT_TRUE(view->isAnimatingOrInAnimatingAncestor()) << "touches are blocked during the delay too";
    harness.advance(0.35);
    EXPECT_NEAR(view->presentation().alpha, 0.5f, 0.04);
    harness.advance(0.25);
    EXPECT_EQ(view->presentation().alpha, 0);
    EXPECT_EQ(completions, std::vector<bool> { true });
}

TEST_F(AnimationTest, RemovingTheViewCancelsItsAndItsSubviewsAnimations)
{
    auto* child = view->addSubview(std::make_shared<View>(Rect { 0, 0, 10, 10 }));
    kit::animate(
        1, 0, {}, [&] { child->setAlpha(0); }, record());
    harness.advance(0.5);
    auto keep = view->sharedFromThis();
    view->removeFromSuperview();
    EXPECT_EQ(child->presentation().alpha, 0) << "the drawn value snaps to the model";
    EXPECT_FALSE(child->isAnimatingOrInAnimatingAncestor());
    EXPECT_FALSE(kit::RunLoop::main().hasRunningAnimations());
    EXPECT_TRUE(completions.empty()) << "the completion runs on the loop";
    harness.settle();
    EXPECT_EQ(completions, std::vector<bool> { false });
}

TEST_F(AnimationTest, DestroyedViewEndsItsAnimationWithFinishedFalse)
{
    auto loose = std::make_shared<View>(Rect { 0, 0, 10, 10 });
    kit::animate(
        1, 0, {},
        [&] {
            loose->setCenter({ 100, 100 });
        },
        record());
    loose.reset();
    harness.advance(0.1);
    EXPECT_EQ(completions, std::vector<bool> { false });
}

TEST_F(AnimationTest, ANewAnimationTakesOverFromTheCurrentDrawnValue)
{
    kit::animate(
        1, 0, { .curve = kit::AnimationCurve::Linear }, [&] { view->setAlpha(0); }, record());
    harness.advance(0.5);
    float drawn = view->presentation().alpha;
    kit::animate(1, 0, { .curve = kit::AnimationCurve::Linear }, [&] { view->setAlpha(1); });
    harness.settle();
    EXPECT_EQ(completions, std::vector<bool> { false });
    EXPECT_EQ(view->presentation().alpha, drawn) << "no jump when the new animation starts";
    harness.advance(0.5);
    EXPECT_NEAR(view->presentation().alpha, drawn + (1 - drawn) * 0.5f, 0.02);
}

TEST_F(AnimationTest, SettingAPropertyWithoutAnimationSnapsAndEndsItsAnimation)
{
    kit::animate(
        1, 0, {},
        [&] {
            view->setCenter({ 500, 500 });
        },
        record());
    harness.advance(0.3);
    view->setCenter({ 5, 5 });
    EXPECT_EQ(view->presentation().center, (kit::Point { 5, 5 }));
    harness.advance(1);
    EXPECT_EQ(view->presentation().center, (kit::Point { 5, 5 }));
    EXPECT_EQ(completions, std::vector<bool> { false });
}

TEST_F(AnimationTest, AnimatingViewAndItsSubviewsTakeNoTouchesUntilTheAnimationIsOver)
{
    auto* button = view->addSubview(std::make_shared<kit::Button>(Rect { 0, 0, 50, 50 }));
    int taps = 0;
    button->addAction("tap", [&](kit::Object*) { ++taps; });
    window->makeKeyAndVisible();
    kit::animate(0.5, 0, {}, [&] { view->setBackgroundColor(kit::Color::white()); });
    harness.tap({ 25, 125 });
    EXPECT_EQ(taps, 0);
    harness.advance(0.5);
    harness.tap({ 25, 125 });
    EXPECT_EQ(taps, 1);

    kit::animate(0.5, 0, { .allowUserInteraction = true }, [&] { view->setAlpha(0.5f); });
    harness.tap({ 25, 125 });
    EXPECT_EQ(taps, 2) << "unless the animation allows interaction";
}

TEST_F(AnimationTest, NestedBlocksAnimateWithTheirOwnTiming)
{
    auto other = window->addSubview(std::make_shared<View>(Rect { 0, 0, 10, 10 }));
    kit::animate(1, 0, {}, [&] {
        view->setAlpha(0);
        kit::animate(
            0.2, 0, {}, [&] { other->setAlpha(0); }, record());
    });
    harness.advance(0.2);
    EXPECT_EQ(other->presentation().alpha, 0);
    EXPECT_EQ(completions, std::vector<bool> { true });
    EXPECT_GT(view->presentation().alpha, 0.5f);
}

TEST_F(AnimationTest, TransformAndColourInterpolate)
{
    kit::animate(1, 0, { .curve = kit::AnimationCurve::Linear }, [&] {
        view->setTransform(AffineTransform::translation(100, -50));
        view->setBackgroundColor(kit::Color::rgba(1, 0, 0, 1));
    });
    harness.advance(0.5);
    EXPECT_NEAR(view->presentation().transform.tx, 50, 1);
    EXPECT_NEAR(view->presentation().transform.ty, -25, 1);
    EXPECT_NEAR(view->presentation().backgroundColor.r, 0.5, 0.02);
    EXPECT_NEAR(view->presentation().backgroundColor.a, 0.5, 0.02);
}

}
