#include "kit/ViewController.h"
#include "KitTestSupport.h"
#include "backend/headless/Harness.h"
#include "kit/Animation.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Renderer.h"
#include "kit/RunLoop.h"
#include "kit/Window.h"
#include "tests/support/ReferencePicture.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <filesystem>
#include <memory>
#include <string>

using kit::Rect;
using kit::View;
using kit::ViewController;

namespace {

class CountingController : public ViewController {
public:
    using ViewController::ViewController;
    int loads = 0;
    int didLoads = 0;
    void loadView() override
    {
        ++loads;
        ViewController::loadView();
    }
    void viewDidLoad() override { ++didLoads; }
};

// A screen from a description, with an outlet and an action that closes it.
class PanelController : public ViewController {
public:
    PanelController()
        : ViewController("Panel")
    {
    }
    kit::Label* titleLbl = nullptr;
    int closes = 0;
    bool aliveAfterDismiss = false;

    bool setOutlet(std::string_view name, const std::shared_ptr<kit::Object>& value) override
    {
        if (name == "titleLbl") {
            titleLbl = dynamic_cast<kit::Label*>(value.get());
            return true;
        }
        return ViewController::setOutlet(name, value);
    }
    kit::Action actionNamed(std::string_view name) override
    {
        if (name == "close") {
            return [this](kit::Object*) {
                ++closes;
                parentViewController()->dismissModalViewController(true);
                // The rest of the action runs on this screen, still alive.
                titleLbl->setText("closing");
                aliveAfterDismiss = true;
            };
        }
        return {};
    }
};

constexpr const char* panelDescription = R"({
  "objects": [
    { "id": "root", "class": "View", "frame": [0, 0, 320, 480], "backgroundColor": "#1D2733",
      "subviews": [
        { "id": "title", "class": "Label", "frame": [20, 20, 280, 30], "text": "Panel" },
        { "id": "close", "class": "Button", "frame": [60, 400, 200, 40], "title": "Close" } ] } ],
  "outlets": { "view": "root", "titleLbl": "title" },
  "actions": [ { "from": "close", "action": "close" } ]
})";

class ViewControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resources.writeInterface("Panel", panelDescription);
        window->addSubview(root->viewShared());
        window->makeKeyAndVisible();
    }

    TemporaryResources resources;
    backend::Harness harness { resourcesAt(resources.path()) };
    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    std::shared_ptr<CountingController> root = std::make_shared<CountingController>();

    bool onScreen(ViewController& controller) const
    {
        return controller.isViewLoaded() && controller.view()->superview() == window.get();
    }

    // Draws a frame of the whole window, as the run loop does.
    void frame()
    {
        window->setNeedsDisplay();
        kit::RunLoop::main().renderFrame();
    }
};

TEST_F(ViewControllerTest, ViewLoadsLazilyAndViewDidLoadRunsOnce)
{
    auto controller = std::make_shared<CountingController>();
    EXPECT_FALSE(controller->isViewLoaded());
    EXPECT_EQ(controller->loads, 0);
    View* view = controller->view();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->frame(), (Rect { 0, 0, 320, 480 }))
        << "a controller without a description gets a screen-sized view";
    controller->view();
    EXPECT_EQ(controller->loads, 1);
    EXPECT_EQ(controller->didLoads, 1);
}

TEST_F(ViewControllerTest, ViewFromADescriptionConnectsOutletsAndActionsToTheController)
{
    auto panel = std::make_shared<PanelController>();
    ASSERT_NE(panel->view(), nullptr);
    ASSERT_NE(panel->titleLbl, nullptr);
    EXPECT_EQ(panel->titleLbl->text(), "Panel");
    EXPECT_EQ(panel->titleLbl->superview(), panel->view());
    EXPECT_EQ(panel->view()->backgroundColor(), kit::Color::hex(0x1D2733));
}

TEST_F(ViewControllerTest, MissingDescriptionLogsAndLeavesAnEmptyView)
{
    auto controller = std::make_shared<CountingController>("NoSuchScreen");
    ASSERT_NE(controller->view(), nullptr);
    EXPECT_TRUE(controller->view()->subviews().empty());
    EXPECT_TRUE(harness.logContains("NoSuchScreen"));
    EXPECT_EQ(controller->didLoads, 1);
}

TEST_F(ViewControllerTest, AScreenWhoseDescriptionCannotBeLoadedIsNotPresented)
{
    resources.writeInterface("Broken", "{ \"objects\": [ { \"class\": \"NoSuchClass\" } ] }");
    resources.writeInterface("Viewless", R"({ "objects": [ { "id": "root", "class": "View" } ] })");
    struct Case {
        const char* name;
        const char* said;
    };
    const Case cases[] = {
        { "NoSuchScreen", "cannot read" },
        { "Broken", "unknown class" },
        { "Viewless", "connects no view" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool animated : { true, false }) {
            size_t before = harness.logLines().size();
            auto screen = std::make_shared<CountingController>(c.name);
            root->presentModalViewController(screen, animated);
            EXPECT_EQ(root->modalViewController(), nullptr);
            EXPECT_EQ(screen->parentViewController(), nullptr);
            EXPECT_FALSE(root->isTransitioning());
            EXPECT_EQ(screen->didLoads, 0) << "a screen that is not shown is not set up";
            harness.advance(1);
            EXPECT_TRUE(onScreen(*root));
            EXPECT_EQ(window->subviews().size(), 1u);
            ASSERT_EQ(harness.logLines().size(), before + 1);
            const std::string& line = harness.logLines().back();
            EXPECT_NE(line.find(c.name), std::string::npos) << line;
            EXPECT_NE(line.find(c.said), std::string::npos) << line;
            EXPECT_NE(line.find("not shown"), std::string::npos) << line;
        }
    }
    // The presenter goes on presenting.
    auto panel = std::make_shared<PanelController>();
    root->presentModalViewController(panel, false);
    EXPECT_TRUE(onScreen(*panel));
}

TEST_F(ViewControllerTest, PresentationFlipsTheNewScreenInOverTheWindow)
{
    auto panel = std::make_shared<PanelController>();
    root->presentModalViewController(panel, true);
    EXPECT_EQ(root->modalViewController(), panel.get());
    EXPECT_EQ(panel->parentViewController(), root.get());
    EXPECT_TRUE(root->isTransitioning());

    // First half: the old screen folds towards its centre line.
    harness.advance(0.2);
    EXPECT_TRUE(onScreen(*root));
    float squash = root->view()->presentation().transform.a;
    EXPECT_LT(squash, 1);
    EXPECT_GT(squash, 0);
    harness.advance(0.2);
    // Second half: the new screen unfolds in the old one's place.
    EXPECT_FALSE(onScreen(*root));
    EXPECT_TRUE(onScreen(*panel));
    EXPECT_LT(panel->view()->presentation().transform.a, 1);
    EXPECT_EQ(root->view()->transform(), kit::AffineTransform {}) << "the folded screen gets its transform back";
    EXPECT_TRUE(looksAsDrawn(harness, "kit-flip-unfolding"));

    harness.advance(0.35);
    EXPECT_FALSE(root->isTransitioning());
    EXPECT_EQ(panel->view()->presentation().transform, kit::AffineTransform {});
    EXPECT_EQ(panel->view()->frame(), (Rect { 0, 0, 320, 480 }));
    EXPECT_EQ(panel->view()->presentation().alpha, 1) << "the shading of the turn is gone";
    EXPECT_EQ(root->view()->alpha(), 1);
    EXPECT_TRUE(looksAsDrawn(harness, "kit-presented-panel"));
}

TEST_F(ViewControllerTest, ScreenThatDismissesItselfFromItsOwnActionStaysAliveUntilTheFlipIsOver)
{
    auto panel = std::make_shared<PanelController>();
    std::weak_ptr<PanelController> weakPanel = panel;
    root->presentModalViewController(panel, true);
    panel.reset(); // as the menu does: the presentation is the only owner
    harness.advance(1);
    ASSERT_FALSE(weakPanel.expired());

    ASSERT_TRUE(harness.tap(harness.buttonTitled("Close")));
    ASSERT_FALSE(weakPanel.expired());
    EXPECT_TRUE(weakPanel.lock()->aliveAfterDismiss);
    EXPECT_EQ(root->modalViewController(), nullptr);

    harness.advance(0.7);
    EXPECT_FALSE(weakPanel.expired()) << "held until the dismissal's animation is over";
    harness.advance(0.1);
    EXPECT_TRUE(weakPanel.expired());
    EXPECT_TRUE(onScreen(*root));
    EXPECT_EQ(root->view()->presentation().transform, kit::AffineTransform {});
}

TEST_F(ViewControllerTest, TapsDuringTheFlipReachNeitherScreen)
{
    auto panel = std::make_shared<PanelController>();
    root->presentModalViewController(panel, true);
    harness.advance(0.5);
    harness.tap({ 160, 420 });
    EXPECT_EQ(panel->closes, 0);
    harness.advance(0.5);
    harness.tap({ 160, 420 });
    EXPECT_EQ(panel->closes, 1);
}

TEST_F(ViewControllerTest, NestedPresentationReturnsScreenByScreen)
{
    auto middle = std::make_shared<CountingController>();
    auto top = std::make_shared<PanelController>();
    root->presentModalViewController(middle, true);
    harness.advance(1);
    middle->presentModalViewController(top, true);
    harness.advance(1);
    EXPECT_TRUE(onScreen(*top));
    EXPECT_FALSE(onScreen(*middle));

    // The top screen closes itself through its presenter.
    harness.tap(harness.buttonTitled("Close"));
    harness.advance(1);
    EXPECT_TRUE(onScreen(*middle));
    EXPECT_EQ(middle->modalViewController(), nullptr);
    EXPECT_EQ(top->parentViewController(), nullptr);

    middle->dismissModalViewController(true);
    harness.advance(1);
    EXPECT_TRUE(onScreen(*root));
    EXPECT_EQ(window->subviews().size(), 1u);
}

TEST_F(ViewControllerTest, DismissAskedForDuringThePresentationFlipWaitsForIt)
{
    auto panel = std::make_shared<CountingController>();
    root->presentModalViewController(panel, true);
    harness.advance(0.1);
    root->dismissModalViewController(true);
    harness.advance(0.7);
    EXPECT_TRUE(onScreen(*panel)) << "the presentation finishes first";
    harness.advance(0.8);
    EXPECT_TRUE(onScreen(*root));
    EXPECT_FALSE(onScreen(*panel));
    EXPECT_EQ(window->subviews().size(), 1u);
}

TEST_F(ViewControllerTest, WithoutAnimationScreensSwapAtOnce)
{
    auto panel = std::make_shared<PanelController>();
    root->presentModalViewController(panel, false);
    EXPECT_TRUE(onScreen(*panel));
    EXPECT_FALSE(onScreen(*root));
    EXPECT_FALSE(root->isTransitioning());
    std::weak_ptr<PanelController> weakPanel = panel;
    panel.reset();
    root->dismissModalViewController(false);
    EXPECT_TRUE(onScreen(*root));
    EXPECT_TRUE(weakPanel.expired());
}

TEST_F(ViewControllerTest, PresentingASecondScreenOverTheFirstIsRefused)
{
    auto first = std::make_shared<CountingController>();
    auto second = std::make_shared<CountingController>();
    root->presentModalViewController(first, false);
    root->presentModalViewController(second, false);
    EXPECT_EQ(root->modalViewController(), first.get());
    EXPECT_FALSE(second->isViewLoaded());
}

// A screen with a full-screen picture, looked up when its view loads.
class PictureController : public ViewController {
public:
    explicit PictureController(std::string picture, std::string titlePicture = {})
        : m_picture(std::move(picture))
        , m_titlePicture(std::move(titlePicture))
    {
    }
    std::shared_ptr<kit::Image> image;
    // A picture over the top of the background, when named.
    std::shared_ptr<kit::Image> titleImage;
    View* title = nullptr;
    void viewDidLoad() override
    {
        image = kit::Image::named(m_picture);
        auto* background = view()->addSubview(View::make<kit::ImageView>(Rect(0, 0, 320, 480)));
        static_cast<kit::ImageView*>(background)->setImage(image);
        if (m_titlePicture.empty())
            return;
        titleImage = kit::Image::named(m_titlePicture);
        title = view()->addSubview(View::make<kit::ImageView>(Rect(0, 0, 320, 220)));
        static_cast<kit::ImageView*>(title)->setImage(titleImage);
    }

private:
    std::string m_picture;
    std::string m_titlePicture;
};

void writePicture(const std::string& path, int width, int height, bool opaque, double red)
{
    cairo_surface_t* surface
        = cairo_image_surface_create(opaque ? CAIRO_FORMAT_RGB24 : CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, red, 0, 1, opaque ? 1 : 0.5);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
}

// A flip from one screen to another holds one screen's background decoded
// at a time, and no frame of it waits for a decode. The leaving screen is
// drawn once into a picture of its own (one screen's worth, 2.4 MB), whose
// background goes once a frame shows that picture unchanged; the coming
// screen's is decoded from then on, on a thread of its own, and is ready (or
// on its way) before the half-way frame draws the coming screen's picture.
// It stays decoded through the unfolding, for the first frame after the
// flip; the pictures go with the flip.
TEST_F(ViewControllerTest, AFlipHoldsOneScreensBackgroundAtATime)
{
    for (const char* name : { "first", "second" }) {
        std::filesystem::create_directories(resources.path() + "/images");
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 640, 960);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, name[0] == 'f' ? 1 : 0, 0, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(surface, (resources.path() + "/images/" + name + "@2x.png").c_str());
        cairo_surface_destroy(surface);
    }
    kit::Image::clearCache();
    auto first = std::make_shared<PictureController>("first.png");
    root->presentModalViewController(first, false);
    frame();
    ASSERT_TRUE(first->image->isDecoded());

    auto second = std::make_shared<PictureController>("second.png");
    first->presentModalViewController(second, true);
    ASSERT_TRUE(second->image);
    const size_t screenful = 640u * 960 * 4;
    bool unfolding = false;
    for (int step = 0; step < 60; ++step) {
        harness.advance(1.0 / 60);
        if (onScreen(*second) && !unfolding) {
            unfolding = true;
            EXPECT_EQ(kit::Renderer::pictureBytes(), 0u) << "the leaving picture gone before the coming one is made";
        }
        if (onScreen(*second)) {
            EXPECT_FALSE(first->image->isDecoded()) << "gone before the coming screen's first frame, " << step;
            EXPECT_TRUE(second->image->isDecoded()) << "decoded ahead of the frame that shows it, " << step;
        }
        frame();
        EXPECT_FALSE(first->image->isDecoded() && second->image->isDecoded()) << "frame " << step;
        if (step >= 2 && step < 20) {
            EXPECT_TRUE(second->image->isDecoded()) << "decoding from the third frame on, " << step;
        }
        EXPECT_LE(kit::Renderer::pictureBytes(), screenful) << "one screen's picture at a time, " << step;
        EXPECT_LE(kit::Image::decodedBytes() + kit::Renderer::pictureBytes(), 2 * screenful) << step;
    }
    EXPECT_FALSE(first->isTransitioning());
    EXPECT_TRUE(onScreen(*second));
    EXPECT_TRUE(second->image->isDecoded());
    EXPECT_FALSE(first->image->isDecoded());
    EXPECT_EQ(kit::Renderer::pictureBytes(), 0u) << "the pictures go with the flip";
    kit::Image::clearCache();
}

// A leaving screen that keeps changing (its title slides through the fold,
// as a menu going back to its first page does) is drawn again at each frame
// from its pictures, but it does not hold them beside the coming screen's:
// it stands still a little before the half-way frame, letting them go, and
// only then are the coming screen's decoded, ahead of that frame. At every
// frame the flip holds at most one screen's picture and one screen's
// pictures decoded (or being decoded): a background and a title.
TEST_F(ViewControllerTest, AFlipFromAChangingScreenHoldsOneScreensPicturesAtATime)
{
    std::filesystem::create_directories(resources.path() + "/images");
    for (const char* name : { "first", "second" }) {
        writePicture(resources.path() + "/images/" + name + "@2x.png", 640, 960, true, name[0] == 'f');
        writePicture(resources.path() + "/images/" + name + "Title@2x.png", 640, 440, false, name[0] == 'f');
    }
    kit::Image::clearCache();
    auto first = std::make_shared<PictureController>("first.png", "firstTitle.png");
    root->presentModalViewController(first, false);
    frame();
    ASSERT_TRUE(first->image->isDecoded() && first->titleImage->isDecoded());

    auto second = std::make_shared<PictureController>("second.png", "secondTitle.png");
    first->presentModalViewController(second, true);
    ASSERT_TRUE(second->image && second->titleImage);
    // Longer than the fold: it changes at every frame of it.
    kit::animate(1.0, 0, {}, [&] { first->title->setCenter({ 160, 300 }); });
    const size_t screenful = 640u * 960 * 4, titleful = 640u * 440 * 4;
    const size_t bound = 2 * screenful + titleful;
    auto decoded = [](const PictureController& c) { return c.image->isDecoded() || c.titleImage->isDecoded(); };
    bool unfolding = false;
    for (int step = 0; step < 60; ++step) {
        harness.advance(1.0 / 60);
        if (onScreen(*second) && !unfolding) {
            unfolding = true;
            EXPECT_TRUE(second->image->isDecoded() && second->titleImage->isDecoded())
                << "decoded ahead of the half-way frame, " << step;
        }
        frame();
        EXPECT_FALSE(decoded(*first) && decoded(*second)) << "one screen's pictures at a time, frame " << step;
        EXPECT_LE(kit::Image::decodedBytes() + kit::Renderer::pictureBytes() + kit::Renderer::layerBytes(), bound)
            << "frame " << step;
    }
    EXPECT_TRUE(unfolding);
    EXPECT_FALSE(first->isTransitioning());
    EXPECT_TRUE(second->image->isDecoded() && second->titleImage->isDecoded());
    kit::Image::clearCache();
}

// A view that counts the times it is drawn, its text's layout among them.
class CountingView : public View {
public:
    using View::View;
    int draws { 0 };
    void drawRect(kit::GraphicsContext&, const Rect&) override { ++draws; }
};

// The coming screen is gone through once when the flip starts, before its
// first frame, so that the frames of the fold do not carry the work of
// laying out its text: it is not drawn again until the half-way frame draws
// its picture.
TEST_F(ViewControllerTest, TheComingScreenIsGoneThroughWhenTheFlipStartsNotDuringIt)
{
    auto first = std::make_shared<PictureController>("first.png");
    root->presentModalViewController(first, false);
    frame();
    auto second = std::make_shared<PictureController>("second.png");
    auto* counting
        = static_cast<CountingView*>(second->view()->addSubview(View::make<CountingView>(Rect(20, 20, 100, 40))));
    first->presentModalViewController(second, true);
    EXPECT_EQ(counting->draws, 1) << "gone through as the flip starts";
    for (int step = 0; step < 60 && !onScreen(*second); ++step) {
        harness.advance(1.0 / 60);
        if (!onScreen(*second))
            frame();
    }
    ASSERT_TRUE(onScreen(*second));
    EXPECT_EQ(counting->draws, 1) << "not gone through again in the frames of the fold";
    frame();
    EXPECT_EQ(counting->draws, 2) << "drawn into its picture at the half-way frame";
}

}
