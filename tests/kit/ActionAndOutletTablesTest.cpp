#include "kit/ActionTable.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/OutletTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// What a screen's operations did, kept outside it so that it can be read
// after the screen is gone.
class Screen : public kit::Object {
public:
    explicit Screen(std::vector<std::string>& calls)
        : calls(calls)
    {
    }
    void plain() { calls.push_back("plain"); }
    void withSender(kit::Object* sender) { calls.push_back(sender ? "withSender" : "withSender(nothing)"); }
    void fromButton(kit::Button* sender) { calls.push_back(sender ? "fromButton" : "fromButton(nothing)"); }
    // Leaves the screen from inside its own action, as ending a game does.
    void leave()
    {
        if (onLeave)
            (*onLeave)();
        calls.push_back("left");
    }
    void setLabel(std::shared_ptr<kit::Label> label)
    {
        m_label = std::move(label);
        calls.push_back("setLabel");
    }

    std::vector<std::string>& calls;
    // Not owned, so that it outlives the screen it lets go of.
    const std::function<void()>* onLeave { nullptr };
    std::shared_ptr<kit::View> m_view;
    std::shared_ptr<kit::Label> m_label;
};

constexpr kit::NamedAction<Screen> actions[] = {
    kit::action<&Screen::plain>("plain"),
    kit::action<&Screen::withSender>("withSender:"),
    kit::action<&Screen::fromButton>("fromButton:"),
    kit::action<&Screen::leave>("leave"),
};

constexpr kit::NamedOutlet<Screen> outlets[] = {
    kit::outlet<&Screen::m_view>("view"),
    kit::outlet<&Screen::setLabel>("label"),
};

TEST(ActionTable, FindsTheOperationByNameAndHandsItTheSenderAsItsOwnType)
{
    std::vector<std::string> calls;
    auto screen = std::make_shared<Screen>(calls);
    auto button = std::make_shared<kit::Button>();
    auto label = std::make_shared<kit::Label>();
    struct Case {
        const char* name;
        kit::Object* sender;
        const char* call;
    };
    const Case cases[] = {
        { "plain", button.get(), "plain" },
        { "withSender:", label.get(), "withSender" },
        { "fromButton:", button.get(), "fromButton" },
        // Sent by something that is not a button: the operation gets nothing.
        { "fromButton:", label.get(), "fromButton(nothing)" },
    };
    for (const auto& c : cases) {
        calls.clear();
        kit::Action action = kit::actionFrom(actions, *screen, c.name);
        ASSERT_TRUE(action) << c.name;
        action(c.sender);
        EXPECT_EQ(calls, std::vector<std::string> { c.call }) << c.name;
    }
    for (const char* unknown : { "plain:", "Plain", "", "withSender" })
        EXPECT_FALSE(kit::actionFrom(actions, *screen, unknown)) << unknown;
}

TEST(ActionTable, AnActionKeepsItsOwnerAliveWhileItRunsAndDoesNothingOnceItIsGone)
{
    std::vector<std::string> calls;
    auto screen = std::make_shared<Screen>(calls);
    std::weak_ptr<Screen> weak = screen;
    kit::Action leave = kit::actionFrom(actions, *screen, "leave");
    kit::Action plain = kit::actionFrom(actions, *screen, "plain");
    bool aliveAfterItsLastOwnerLetGo = false;
    const std::function<void()> letGo = [&] {
        screen.reset();
        aliveAfterItsLastOwnerLetGo = !weak.expired();
    };
    screen->onLeave = &letGo;
    leave(nullptr);
    EXPECT_TRUE(aliveAfterItsLastOwnerLetGo) << "the rest of the action runs on a live screen";
    EXPECT_TRUE(weak.expired()) << "let go of once the action is over";
    plain(nullptr);
    EXPECT_EQ(calls, std::vector<std::string> { "left" }) << "nothing runs into a screen that is gone";
}

TEST(OutletTable, ConnectsAnObjectOfTheOutletsTypeOrNothingAndNothingElse)
{
    std::vector<std::string> calls;
    auto screen = std::make_shared<Screen>(calls);
    auto label = std::make_shared<kit::Label>();
    auto view = std::make_shared<kit::View>();

    EXPECT_EQ(kit::connectOutlet(outlets, *screen, "view", label), true) << "a label is a view";
    EXPECT_EQ(screen->m_view, label);
    EXPECT_EQ(kit::connectOutlet(outlets, *screen, "label", label), true);
    EXPECT_EQ(screen->m_label, label);
    EXPECT_EQ(calls, std::vector<std::string> { "setLabel" }) << "through the setter";

    // Another kind of object leaves the outlet as it was.
    EXPECT_EQ(kit::connectOutlet(outlets, *screen, "label", view), false);
    EXPECT_EQ(screen->m_label, label);
    // Nothing clears it.
    EXPECT_EQ(kit::connectOutlet(outlets, *screen, "label", nullptr), true);
    EXPECT_EQ(screen->m_label, nullptr);
    // A name the table does not have is for the caller to pass on.
    EXPECT_EQ(kit::connectOutlet(outlets, *screen, "labels", label), std::nullopt);
    EXPECT_EQ(kit::connectOutlet(outlets, *screen, "", label), std::nullopt);
}

}
