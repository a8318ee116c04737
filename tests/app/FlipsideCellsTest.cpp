#include "app/FlipsideCells.h"

#include "app/PowerUpKind.h"
#include "backend/headless/Harness.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/View.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using FlipsideCells::CellLook;

class FlipsideCellsTest : public ::testing::Test {
protected:
    static std::shared_ptr<kit::Button> makeCell() { return kit::View::make<kit::Button>(kit::Rect(0, 0, 58, 58)); }
    static bool shows(const kit::Button& cell, const char* image, kit::Button::State state)
    {
        return cell.backgroundImage(state) == kit::Image::named(image);
    }

    backend::Harness harness;
};

TEST_F(FlipsideCellsTest, EveryLookIsItsOwnImageAndReadsBack)
{
    struct Case {
        CellLook look;
        const char* image;
    };
    // The images the game's cells show for each state.
    const Case cases[] = {
        { CellLook::InPlay, "button.png" },
        { CellLook::MathPower, "buttonMathPower.png" },
        { CellLook::Picked, "buttonPressed.png" },
        { CellLook::Hinted, "hint.png" },
        { CellLook::Matched, "buttonDeactivated.png" },
        { CellLook::LeftOver, "dead.png" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        EXPECT_STREQ(FlipsideCells::imageName(c.look), c.image);
        auto cell = makeCell();
        cell->setTitle("17");
        cell->setTitleColor(kit::Color::white());
        cell->setBackgroundImage(kit::Image::named("buttonPressed.png"), kit::Button::State::Highlighted);

        FlipsideCells::setLook(*cell, c.look);
        EXPECT_TRUE(shows(*cell, c.image, kit::Button::State::Normal));
        EXPECT_EQ(FlipsideCells::lookOf(*cell), c.look);
        // Only the normal image: the pressed one, the title and its colour stay.
        EXPECT_TRUE(shows(*cell, "buttonPressed.png", kit::Button::State::Highlighted));
        EXPECT_EQ(cell->title(), "17");
        EXPECT_EQ(cell->titleColor(), kit::Color::white());

        FlipsideCells::setLook(*cell, CellLook::InPlay, c.look);
        EXPECT_TRUE(shows(*cell, c.image, kit::Button::State::Highlighted));
        EXPECT_EQ(FlipsideCells::lookOf(*cell), CellLook::InPlay) << "read from the normal state only";
    }
}

TEST_F(FlipsideCellsTest, EveryPowerUpBadgeReadsAsAPowerUp)
{
    std::vector<std::string> badges;
    for (const auto& kind : powerUpKinds())
        badges.push_back(kind.image);
    badges.emplace_back(questionMarkImage);
    for (const auto& badge : badges) {
        SCOPED_TRACE(badge);
        auto cell = makeCell();
        FlipsideCells::setPowerUpLook(*cell, badge, CellLook::Matched);
        EXPECT_TRUE(shows(*cell, (badge + ".png").c_str(), kit::Button::State::Normal));
        EXPECT_TRUE(shows(*cell, "buttonDeactivated.png", kit::Button::State::Highlighted));
        EXPECT_EQ(FlipsideCells::lookOf(*cell), CellLook::PowerUp);
    }

    // No image, or one that is no look of the grid: no look at all.
    auto bare = makeCell();
    EXPECT_EQ(FlipsideCells::lookOf(*bare), std::nullopt);
    bare->setBackgroundImage(kit::Image::named("statbar.png"));
    EXPECT_EQ(FlipsideCells::lookOf(*bare), std::nullopt);
}

TEST_F(FlipsideCellsTest, CellsAreFoundByTheirTagAnywhereBeneathTheRoot)
{
    auto root = kit::View::make<kit::View>(kit::Rect(0, 0, 320, 480));
    auto grid = kit::View::make<kit::View>(kit::Rect(10, 135, 300, 300));
    root->addSubview(grid);
    for (int32_t k = 0; k < 4; ++k) {
        auto cell = makeCell();
        cell->setTag(100 + k);
        grid->addSubview(cell);
    }
    // A view of another kind under a cell's tag is no cell.
    auto label = kit::View::make<kit::View>(kit::Rect(0, 0, 10, 10));
    label->setTag(104);
    root->addSubview(label);

    for (int32_t k = 0; k < 4; ++k) {
        kit::Button* cell = FlipsideCells::cellAt(root.get(), k);
        ASSERT_NE(cell, nullptr) << k;
        EXPECT_EQ(cell->tag(), 100 + k);
        EXPECT_EQ(FlipsideCells::cellWithTag(root.get(), 100 + k), cell);
    }
    EXPECT_EQ(FlipsideCells::cellAt(root.get(), 4), nullptr);
    EXPECT_EQ(FlipsideCells::cellAt(root.get(), 5), nullptr);
    EXPECT_EQ(FlipsideCells::cellAt(nullptr, 0), nullptr);
    EXPECT_EQ(FlipsideCells::countFor(5), 25);
    EXPECT_EQ(FlipsideCells::countFor(100000), INT32_MAX) << "saturates";
}

}
