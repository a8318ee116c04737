#include "kit/InterfaceLoader.h"
#include "KitTestSupport.h"
#include "backend/headless/Harness.h"
#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/ScrollView.h"
#include "kit/ViewController.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

using kit::InterfaceLoader;
using kit::Rect;

namespace {

// An owner that records what the loader connects.
class Owner : public kit::Object {
public:
    std::map<std::string, std::shared_ptr<kit::Object>> outlets;
    std::vector<std::string> actionsRun;

    bool setOutlet(std::string_view name, const std::shared_ptr<kit::Object>& value) override
    {
        if (name == "unknown")
            return false;
        outlets[std::string(name)] = value;
        return true;
    }
    kit::Action actionNamed(std::string_view name) override
    {
        if (name != "showMenu" && name != "nextPage")
            return {};
        return [this, action = std::string(name)](kit::Object*) { actionsRun.push_back(action); };
    }
};

class Linkable : public kit::Object {
public:
    std::shared_ptr<kit::Object> partner;
    bool setOutlet(std::string_view name, const std::shared_ptr<kit::Object>& value) override
    {
        if (name != "partner")
            return false;
        partner = value;
        return true;
    }
};

class InterfaceLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InterfaceLoader::registerClass("Linkable", [] { return std::make_shared<Linkable>(); });
    }
    TemporaryResources resources;
    backend::Harness harness { resourcesAt(resources.path()) };
    std::shared_ptr<Owner> owner = std::make_shared<Owner>();
};

constexpr const char* screenDescription = R"({
  "objects": [
    { "id": "root", "class": "View", "frame": [0, 0, 320, 480], "backgroundColor": [0.5, 0, 1, 0.25],
      "subviews": [
        { "id": "score", "class": "Label", "frame": [10, 10, 100, 20], "text": "0", "tag": 4,
          "font": { "name": "Helvetica", "size": 14, "bold": true }, "textColor": "#FFFFFF",
          "textAlignment": "right", "numberOfLines": 0, "adjustsFontSizeToFitWidth": true, "minimumFontSize": 8 },
        { "id": "pause", "class": "Button", "frame": [270, 10, 40, 40], "title": "II", "highlightedTitle": "||",
          "titleColor": "white", "backgroundImage": "pause.png", "boldSystemFont": 12 },
        { "id": "picture", "class": "ImageView", "frame": [0, 60, 320, 100], "image": "numbers.png",
          "alpha": 0.5, "hidden": true, "translation": [-320, 0] },
        { "id": "pages", "class": "ScrollView", "frame": [0, 200, 320, 200], "contentSize": [320, 900],
          "contentOffset": [0, 50], "userInteractionEnabled": false } ] },
    { "id": "a", "class": "Linkable" },
    { "id": "b", "class": "Linkable" } ],
  "connections": [ { "object": "a", "outlet": "partner", "to": "b" },
                   { "object": "b", "outlet": "partner", "to": "owner" } ],
  "outlets": { "view": "root", "scoreLbl": "score", "pauseButton": "pause", "unknown": "root" },
  "actions": [ { "from": "pause", "action": "showMenu" }, { "from": "pause", "action": "missingAction" } ]
})";

TEST_F(InterfaceLoaderTest, GoodDescriptionBuildsTheTreeAndConnectsOutletsActionsAndObjects)
{
    resources.writeInterface("Screen", screenDescription);
    auto result = InterfaceLoader::load("Screen", owner.get());
    ASSERT_TRUE(result.ok);
    ASSERT_EQ(result.topLevel.size(), 3u);

    auto root = std::dynamic_pointer_cast<kit::View>(result.objects.at("root"));
    ASSERT_TRUE(root);
    EXPECT_EQ(root->subviews().size(), 4u);
    EXPECT_EQ(root->backgroundColor(), kit::Color::rgba(0.5f, 0, 1, 0.25f));

    auto* score = dynamic_cast<kit::Label*>(owner->outlets.at("scoreLbl").get());
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(score->superview(), root.get());
    EXPECT_EQ(score->frame(), (Rect { 10, 10, 100, 20 }));
    EXPECT_EQ(score->text(), "0");
    EXPECT_EQ(score->tag(), 4);
    EXPECT_EQ(score->font().size, 14);
    EXPECT_TRUE(score->font().bold);
    EXPECT_EQ(score->textColor(), kit::Color::white());
    EXPECT_EQ(score->textAlignment(), kit::TextAlignment::Right);
    EXPECT_EQ(score->numberOfLines(), 0);
    EXPECT_TRUE(score->adjustsFontSizeToFitWidth());
    EXPECT_EQ(score->minimumFontSize(), 8);

    auto* pause = dynamic_cast<kit::Button*>(owner->outlets.at("pauseButton").get());
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->title(), "II");
    EXPECT_EQ(pause->title(kit::Button::State::Highlighted), "||");
    EXPECT_EQ(pause->backgroundImage(), kit::Image::named("pause.png")) << "images come through the shared cache";
    EXPECT_EQ(pause->titleFont(), kit::Font::boldSystemFont(12));
    pause->sendActions();
    EXPECT_EQ(owner->actionsRun, std::vector<std::string> { "showMenu" });
    EXPECT_TRUE(harness.logContains("missingAction"));
    EXPECT_TRUE(harness.logContains("unknown"));
    EXPECT_EQ(result.unconnected, (std::vector<std::string> { "outlet unknown", "action missingAction" }));

    auto picture = std::dynamic_pointer_cast<kit::ImageView>(result.objects.at("picture"));
    EXPECT_EQ(picture->image(), kit::Image::named("numbers.png"));
    EXPECT_TRUE(picture->isHidden());
    EXPECT_EQ(picture->alpha(), 0.5f);
    EXPECT_EQ(picture->frame(), (Rect { -320, 60, 320, 100 }));

    auto pages = std::dynamic_pointer_cast<kit::ScrollView>(result.objects.at("pages"));
    EXPECT_EQ(pages->contentSize(), (kit::Size { 320, 900 }));
    EXPECT_EQ(pages->contentOffset(), (kit::Point { 0, 50 }));
    EXPECT_FALSE(pages->isUserInteractionEnabled());

    auto a = std::dynamic_pointer_cast<Linkable>(result.objects.at("a"));
    auto b = std::dynamic_pointer_cast<Linkable>(result.objects.at("b"));
    EXPECT_EQ(a->partner, b);
    EXPECT_EQ(b->partner, owner);
    EXPECT_EQ(owner->outlets.at("view"), root);
}

TEST_F(InterfaceLoaderTest, ViewOutletOfAControllerSetsItsView)
{
    auto controller = std::make_shared<kit::ViewController>();
    auto result = InterfaceLoader::loadFromString(
        R"({ "objects": [ { "id": "v", "class": "View", "frame": [0, 0, 10, 10] } ], "outlets": { "view": "v" } })",
        controller.get());
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(controller->viewShared(), result.objects.at("v"));
}

TEST_F(InterfaceLoaderTest, ActionOfADestroyedOwnerDoesNothing)
{
    auto result = InterfaceLoader::loadFromString(
        R"({ "objects": [ { "id": "b", "class": "Button" } ], "actions": [ { "from": "b", "action": "nextPage" } ] })",
        owner.get());
    ASSERT_TRUE(result.ok);
    auto button = std::dynamic_pointer_cast<kit::Button>(result.objects.at("b"));
    EXPECT_TRUE(button->hasAction("nextPage"));
    owner.reset();
    button->sendActions(); // must not reach the freed owner
}

TEST_F(InterfaceLoaderTest, MissingDescriptionLogsOneLineAndFails)
{
    auto result = InterfaceLoader::load("Nowhere", owner.get());
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.objects.empty());
    ASSERT_EQ(harness.logLines().size(), 1u);
    EXPECT_NE(harness.logLines()[0].find("Nowhere"), std::string::npos);
}

TEST_F(InterfaceLoaderTest, MalformedDescriptionsLogOneLineAndFailWithoutCrashing)
{
    const char* cases[] = {
        "",
        "{ not json",
        "[1, 2, 3]",
        R"({ "objects": 5 })",
        R"({ "objects": [ 5 ] })",
        R"({ "objects": [ { "id": "x" } ] })",
        R"({ "objects": [ { "class": "NoSuchClass" } ] })",
        R"({ "objects": [ { "class": "View", "frame": [1, 2, 3] } ] })",
        R"({ "objects": [ { "class": "View", "frame": "wide" } ] })",
        R"({ "objects": [ { "class": "View", "alpha": "half" } ] })",
        R"({ "objects": [ { "class": "Label", "textColor": "#12" } ] })",
        R"({ "objects": [ { "class": "Label", "textAlignment": "justified" } ] })",
        R"({ "objects": [ { "class": "View", "subviews": [ { "class": "Linkable" } ] } ] })",
        R"({ "objects": [ { "class": "Linkable", "subviews": [] } ] })",
        R"({ "objects": [ { "id": "a", "class": "View" }, { "id": "a", "class": "View" } ] })",
        R"({ "objects": [ { "id": "a", "class": "View" } ], "outlets": { "view": "b" } })",
        R"({ "objects": [ { "id": "a", "class": "View" } ], "outlets": [ "a" ] })",
        R"({ "objects": [ { "id": "a", "class": "View" } ], "actions": [ { "from": "a", "action": "showMenu" } ] })",
        R"({ "objects": [ { "id": "a", "class": "Linkable" } ], "connections": [ { "object": "a", "outlet": 3 } ] })",
    };
    for (const char* source : cases) {
        size_t before = harness.logLines().size();
        auto result = InterfaceLoader::loadFromString(source, owner.get());
        EXPECT_FALSE(result.ok) << source;
        EXPECT_EQ(harness.logLines().size(), before + 1) << source;
    }
}

TEST_F(InterfaceLoaderTest, ImageViewWithoutAFrameTakesItsImageSizeInPoints)
{
    // A 2x picture of 10 x 6 points.
    std::filesystem::create_directories(resources.path() + "/images");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 20, 12);
    ASSERT_EQ(
        cairo_surface_write_to_png(surface, (resources.path() + "/images/dot@2x.png").c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(surface);
    auto result = InterfaceLoader::loadFromString(
        R"({ "objects": [ { "id": "i", "class": "ImageView", "image": "dot.png" } ] })", owner.get());
    ASSERT_TRUE(result.ok);
    auto image = std::dynamic_pointer_cast<kit::ImageView>(result.objects.at("i"));
    EXPECT_EQ(image->frame(), (Rect { 0, 0, 10, 6 }));
}

}
