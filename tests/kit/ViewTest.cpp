#include "kit/View.h"
#include "backend/headless/Harness.h"
#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using kit::AffineTransform;
using kit::Point;
using kit::Rect;
using kit::View;

namespace {

std::shared_ptr<View> makeView(Rect frame, int tag = 0)
{
    auto view = std::make_shared<View>(frame);
    view->setTag(tag);
    return view;
}

TEST(GeometryTest, IntersectionAndUnion)
{
    Rect a { 0, 0, 10, 10 };
    Rect b { 5, 5, 10, 10 };
    EXPECT_EQ(a.intersection(b), (Rect { 5, 5, 5, 5 }));
    EXPECT_TRUE(a.intersection({ 10, 0, 5, 5 }).isEmpty()) << "touching edges do not overlap";
    EXPECT_EQ(a.unionWith(b), (Rect { 0, 0, 15, 15 }));
    EXPECT_EQ(Rect {}.unionWith(b), b) << "an empty rectangle adds nothing";
    EXPECT_FALSE(a.contains({ 10, 5 })) << "the far edges are outside";
    EXPECT_TRUE(a.contains({ 0, 0 }));
}

TEST(GeometryTest, TransformInverseUndoesTheTransform)
{
    auto t = AffineTransform::translation(12, -3).scaledBy(2, 0.5f);
    Point p = t.inverted().apply(t.apply({ 7, 9 }));
    EXPECT_FLOAT_EQ(p.x, 7);
    EXPECT_FLOAT_EQ(p.y, 9);
    EXPECT_TRUE(AffineTransform::scale(0, 1).inverted().isIdentity()) << "a singular transform inverts to identity";
}

TEST(ViewTest, ParentOwnsSubviewsAndItsDestructorClearsTheirSuperview)
{
    auto child = makeView({ 0, 0, 10, 10 });
    std::weak_ptr<View> weakChild = child;
    {
        auto parent = makeView({ 0, 0, 100, 100 });
        View* raw = parent->addSubview(child);
        EXPECT_EQ(raw, child.get());
        EXPECT_EQ(child->superview(), parent.get());
        child.reset();
        EXPECT_FALSE(weakChild.expired()) << "the parent keeps its subview";
        auto survivor = weakChild.lock();
        parent.reset();
        EXPECT_EQ(survivor->superview(), nullptr);
    }
    EXPECT_TRUE(weakChild.expired());
}

TEST(ViewTest, AddingToAnotherParentMovesTheViewAndRemovingReleasesIt)
{
    backend::Harness harness;
    auto a = makeView({ 0, 0, 100, 100 });
    auto b = makeView({ 0, 0, 100, 100 });
    auto child = makeView({ 0, 0, 10, 10 });
    a->addSubview(child);
    b->addSubview(child);
    EXPECT_TRUE(a->subviews().empty());
    ASSERT_EQ(b->subviews().size(), 1u);
    EXPECT_EQ(child->superview(), b.get());
    // A view cannot become its own ancestor.
    child->addSubview(b);
    EXPECT_EQ(b->superview(), nullptr);

    std::weak_ptr<View> weak = child;
    child.reset();
    weak.lock()->removeFromSuperview();
    EXPECT_TRUE(weak.expired());
    EXPECT_TRUE(b->subviews().empty());
}

TEST(ViewTest, SubviewOrderBringToFrontSendToBackAndInsert)
{
    auto parent = makeView({ 0, 0, 100, 100 });
    auto* a = parent->addSubview(makeView({}, 1));
    auto* b = parent->addSubview(makeView({}, 2));
    auto* c = parent->addSubview(makeView({}, 3));
    auto tags = [&] {
        std::string s;
        for (auto& v : parent->subviews())
            s += std::to_string(v->tag());
        return s;
    };
    EXPECT_EQ(tags(), "123");
    parent->bringSubviewToFront(a);
    EXPECT_EQ(tags(), "231");
    parent->sendSubviewToBack(c);
    EXPECT_EQ(tags(), "321");
    parent->insertSubview(makeView({}, 4), 1);
    EXPECT_EQ(tags(), "3421");
    parent->insertSubview(makeView({}, 5), 99);
    EXPECT_EQ(tags(), "34215");
    parent->addSubview(b->sharedFromThis());
    EXPECT_EQ(tags(), "34152") << "adding a subview again brings it to the front";
}

TEST(ViewTest, ViewWithTagFindsItselfFirstThenDescendantsDepthFirst)
{
    auto root = makeView({}, 7);
    auto* first = root->addSubview(makeView({}, 1));
    auto* deep = first->addSubview(makeView({}, 2));
    auto* second = root->addSubview(makeView({}, 2));
    second->addSubview(makeView({}, 3));
    EXPECT_EQ(root->viewWithTag(7), root.get());
    EXPECT_EQ(root->viewWithTag(2), deep) << "depth first: the first branch is searched to the bottom";
    EXPECT_EQ(root->viewWithTag(3)->superview(), second);
    EXPECT_EQ(root->viewWithTag(42), nullptr);
    EXPECT_EQ(second->viewWithTag(1), nullptr) << "only the view and its descendants";
}

TEST(ViewTest, FrameCentreAndBounds)
{
    auto view = makeView({ 10, 20, 100, 50 });
    EXPECT_EQ(view->center(), (Point { 60, 45 }));
    EXPECT_EQ(view->bounds(), (Rect { 0, 0, 100, 50 }));
    view->setCenter({ 0, 0 });
    EXPECT_EQ(view->frame(), (Rect { -50, -25, 100, 50 }));
    view->setBounds({ 5, 5, 20, 10 });
    EXPECT_EQ(view->frame(), (Rect { -10, -5, 20, 10 })) << "the bounds' size sizes the frame about the centre";
}

TEST(ViewTest, FrameOfATranslatedViewIsWhatItCoversAndSettingItKeepsTheTransform)
{
    auto view = makeView({ 0, 100, 320, 200 });
    view->setTransform(AffineTransform::translation(-320, 0));
    EXPECT_EQ(view->frame(), (Rect { -320, 100, 320, 200 }));
    EXPECT_EQ(view->center(), (Point { 160, 200 })) << "the transform does not move the centre";

    view->setFrame({ 0, 100, 320, 200 });
    EXPECT_EQ(view->frame(), (Rect { 0, 100, 320, 200 }));
    EXPECT_EQ(view->transform(), AffineTransform::translation(-320, 0));
    EXPECT_EQ(view->center(), (Point { 480, 200 }));
}

TEST(ViewTest, FrameOfAScaledViewIsTheSquashedRectangle)
{
    auto view = makeView({ 0, 0, 320, 480 });
    view->setTransform(AffineTransform::scale(0.5f, 1));
    EXPECT_EQ(view->frame(), (Rect { 80, 0, 160, 480 }));
    view->setFrame({ 0, 0, 100, 480 });
    EXPECT_EQ(view->bounds().size, (kit::Size { 200, 480 }));
}

TEST(ViewTest, PointConversionFollowsBoundsOriginAndTransforms)
{
    auto root = makeView({ 0, 0, 320, 480 });
    auto* panel = root->addSubview(makeView({ 100, 50, 200, 200 }));
    panel->setTransform(AffineTransform::translation(-20, 10));
    auto* scroller = panel->addSubview(makeView({ 0, 0, 100, 100 }));
    scroller->setBounds({ 0, 30, 100, 100 });
    auto* leaf = scroller->addSubview(makeView({ 10, 40, 20, 20 }));

    // leaf's top left: scroller (0, 40 - 30), panel (80, 60) after translation.
    Point p = leaf->convertPointToWindow({ 0, 0 });
    EXPECT_FLOAT_EQ(p.x, 90);
    EXPECT_FLOAT_EQ(p.y, 70);
    Point back = leaf->convertPointFromWindow(p);
    EXPECT_FLOAT_EQ(back.x, 0);
    EXPECT_FLOAT_EQ(back.y, 0);
    EXPECT_EQ(leaf->frameInWindow(), (Rect { 90, 70, 20, 20 }));
}

// Hit testing: one small tree per case, the tap at the centre of `target`.
struct HitCase {
    const char* name;
    std::function<void(View& target, View& parent)> change;
    bool hit;
};

class HitTestTest : public ::testing::TestWithParam<HitCase> { };

TEST_P(HitTestTest, DecidesWhoTakesTheTouch)
{
    backend::Harness harness;
    auto root = makeView({ 0, 0, 320, 480 });
    auto* parent = root->addSubview(makeView({ 0, 0, 200, 200 }));
    auto* target = parent->addSubview(makeView({ 50, 50, 40, 40 }));
    GetParam().change(*target, *parent);
    View* hit = root->hitTest({ 70, 70 });
    if (GetParam().hit)
        EXPECT_EQ(hit, target);
    else
        EXPECT_NE(hit, target);
}

INSTANTIATE_TEST_SUITE_P(Cases, HitTestTest,
    ::testing::Values(HitCase { "plain", [](View&, View&) {}, true },
        HitCase { "hidden", [](View& v, View&) { v.setHidden(true); }, false },
        HitCase { "hiddenParent", [](View&, View& p) { p.setHidden(true); }, false },
        HitCase { "alphaBelowOnePercent", [](View& v, View&) { v.setAlpha(0.009f); }, false },
        HitCase { "alphaAtOnePercent", [](View& v, View&) { v.setAlpha(0.01f); }, true },
        HitCase { "touchSwitchOff", [](View& v, View&) { v.setUserInteractionEnabled(false); }, false },
        HitCase { "parentTouchSwitchOff", [](View&, View& p) { p.setUserInteractionEnabled(false); }, false },
        HitCase {
            "translatedAway", [](View& v, View&) { v.setTransform(AffineTransform::translation(100, 0)); }, false },
        HitCase { "translatedBackOver",
            [](View& v, View&) {
                v.setFrame({ 0, 0, 40, 40 });
                v.setTransform(AffineTransform::translation(50, 50));
            },
            true },
        // Outside the parent's bounds nothing is hit, even when drawn there.
        HitCase { "outsideParentBounds",
            [](View&, View& p) {
                p.setFrame({ 0, 0, 60, 60 });
            },
            false },
        HitCase { "coveredBySibling",
            [](View&, View& p) {
                p.addSubview(std::make_shared<View>(Rect { 0, 0, 200, 200 }));
            },
            false },
        HitCase { "coveredByLabel",
            [](View&, View& p) {
                p.addSubview(std::make_shared<kit::Label>(Rect { 0, 0, 200, 200 }));
            },
            true },
        HitCase { "coveredByImageView",
            [](View&, View& p) {
                p.addSubview(std::make_shared<kit::ImageView>(Rect { 0, 0, 200, 200 }));
            },
            true },
        HitCase { "animating", [](View& v, View&) { v.animationStarted(); }, false },
        HitCase { "parentAnimating", [](View&, View& p) { p.animationStarted(); }, false },
        HitCase { "animatingWithInteractionAllowed", [](View& v, View&) { v.animationStarted(false); }, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ViewTest, LabelsAndImageViewsTakeNoTouchesByDefaultButtonsDo)
{
    EXPECT_FALSE(kit::Label().isUserInteractionEnabled());
    EXPECT_FALSE(kit::ImageView().isUserInteractionEnabled());
    EXPECT_TRUE(kit::Button().isUserInteractionEnabled());
    EXPECT_TRUE(View().isUserInteractionEnabled());
}

TEST(ViewTest, WindowSendsTheWholeTouchSequenceToTheViewHitOnBegin)
{
    backend::Harness harness;
    struct Recorder : View {
        using View::View;
        std::string phases;
        void touchBegan(const kit::Touch&) override { phases += "b"; }
        void touchMoved(const kit::Touch&) override { phases += "m"; }
        void touchEnded(const kit::Touch&) override { phases += "e"; }
    };
    auto window = std::make_shared<kit::Window>();
    auto* left = window->addSubview(std::make_shared<Recorder>(Rect { 0, 0, 100, 100 }));
    auto* right = window->addSubview(std::make_shared<Recorder>(Rect { 200, 0, 100, 100 }));
    window->makeKeyAndVisible();
    harness.press({ 50, 50 });
    harness.move({ 250, 50 });
    harness.release({ 250, 50 });
    EXPECT_EQ(left->phases, "bme");
    EXPECT_EQ(right->phases, "");
    EXPECT_TRUE(window->isKeyWindow());
}

}

namespace {

struct PhaseRecorder : View {
    using View::View;
    std::string phases;
    void touchBegan(const kit::Touch&) override { phases += "b"; }
    void touchMoved(const kit::Touch&) override { phases += "m"; }
    void touchEnded(const kit::Touch&) override { phases += "e"; }
    void touchCancelled(const kit::Touch&) override { phases += "c"; }
};

TEST(WindowTouchTest, DestroyedTargetEndsTheSequenceQuietly)
{
    backend::Harness harness;
    auto window = std::make_shared<kit::Window>();
    auto target = std::make_shared<PhaseRecorder>(Rect { 0, 0, 100, 100 });
    std::weak_ptr<View> weak = target;
    window->addSubview(std::move(target));
    window->makeKeyAndVisible();
    harness.press({ 50, 50 });
    weak.lock()->removeFromSuperview();
    EXPECT_TRUE(weak.expired()) << "the window does not keep the touched view alive";
    harness.move({ 60, 60 });
    harness.release({ 60, 60 });
}

TEST(WindowTouchTest, RemovedTargetStillGetsTheRestOfItsSequence)
{
    backend::Harness harness;
    auto window = std::make_shared<kit::Window>();
    auto target = std::make_shared<PhaseRecorder>(Rect { 0, 0, 100, 100 });
    window->addSubview(target);
    window->makeKeyAndVisible();
    harness.press({ 50, 50 });
    target->removeFromSuperview();
    harness.release({ 50, 50 });
    EXPECT_EQ(target->phases, "be");
}

TEST(WindowTouchTest, ANewPressCancelsAnUnfinishedSequence)
{
    backend::Harness harness;
    auto window = std::make_shared<kit::Window>();
    auto* first = window->addSubview(std::make_shared<PhaseRecorder>(Rect { 0, 0, 100, 100 }));
    auto* second = window->addSubview(std::make_shared<PhaseRecorder>(Rect { 200, 0, 100, 100 }));
    window->makeKeyAndVisible();
    harness.press({ 50, 50 });
    harness.press({ 250, 50 });
    harness.release({ 250, 50 });
    EXPECT_EQ(first->phases, "bc");
    EXPECT_EQ(second->phases, "be");
}

TEST(WindowTouchTest, TouchesWithoutAKeyWindowGoNowhere)
{
    backend::Harness harness;
    auto window = std::make_shared<kit::Window>();
    auto* view = window->addSubview(std::make_shared<PhaseRecorder>(Rect { 0, 0, 100, 100 }));
    harness.tap({ 50, 50 });
    EXPECT_EQ(view->phases, "");
    EXPECT_FALSE(window->isKeyWindow());
}

}
