#include "FlipsideFixture.h"
#include "tests/support/FlipsideTestApi.h"

namespace {

using FlipsideGrid = FlipsideFixture;

TEST_F(FlipsideGrid, GeometryForEverySide)
{
    struct Case {
        int n;
        kit::Rect frame;
        int powerUpTag; // 0: no power-up cell
    };
    const Case cases[] = {
        { 2, kit::Rect(100, 205, 120, 120), 0 },
        { 3, kit::Rect(70, 185, 180, 180), 104 },
        { 4, kit::Rect(40, 155, 240, 240), 0 },
        { 5, kit::Rect(10, 135, 300, 300), 112 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("n = " + std::to_string(c.n));
        usePreset("hard");
        settings().setGridSize(c.n);
        auto& s = start();
        EXPECT_EQ(s.gridView()->frame(), c.frame);
        ASSERT_EQ(s.gridView()->subviews().size(), static_cast<size_t>(c.n * c.n));
        int numbers = 0;
        for (int k = 0; k < c.n * c.n; ++k) {
            kit::Button* b = cell(k);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->superview(), s.gridView().get());
            EXPECT_EQ(b->frame(), kit::Rect(60.0f * (k % c.n), 60.0f * (k / c.n), 58, 58));
            EXPECT_EQ(b->titleFont(), kit::Font::systemFont(20));
            if (FlipsideCells::tagOf(k) == c.powerUpTag) {
                EXPECT_TRUE(b->hasAction("powerUpPressed"));
                EXPECT_FALSE(b->hasAction("buttonPressed"));
                EXPECT_TRUE(b->titleColor().isClear());
                EXPECT_EQ(b->backgroundImage(kit::Button::State::Highlighted), nullptr);
                continue;
            }
            ++numbers;
            EXPECT_TRUE(shows(b, CellLook::InPlay));
            EXPECT_TRUE(showsHighlighted(b, CellLook::Picked));
            EXPECT_EQ(b->titleColor(), kit::Color::white());
            EXPECT_TRUE(b->hasAction("buttonPressed"));
            EXPECT_EQ(std::to_string(GameRules::intValue(b->title())), b->title());
        }
        EXPECT_EQ(numbers, c.n * c.n - (c.powerUpTag ? 1 : 0));
        // The centre power-up is the one live power-up, registered with the full time.
        if (c.powerUpTag) {
            ASSERT_EQ(s.onScreenPowerUps().size(), 1u);
            EXPECT_EQ(s.onScreenPowerUps()[0].button->tag(), c.powerUpTag);
            EXPECT_EQ(s.onScreenPowerUps()[0].time, 15);
        } else {
            EXPECT_TRUE(s.onScreenPowerUps().empty());
        }
        EXPECT_EQ(cell(c.n * c.n), nullptr);
        dismiss();
    }
}

TEST_F(FlipsideGrid, TheCentreShowsItsKindsOwnImageAndCarriesItsIdentifier)
{
    usePreset("expert");
    for (uint32_t kind = 0; kind < 5; ++kind) {
        std::vector<uint32_t> script { 0, 0, 0 }; // no spawn at 10 s; target; operator
        for (int i = 0; i < 12 + 24; ++i)
            script.push_back(0);
        script.push_back(kind + 5); // 5 kinds: kind + 5 picks the same row
        kit::Random::clearScript();
        kit::Random::script(script);
        start();
        const PowerUpKind row = powerUpKinds()[kind];
        EXPECT_TRUE(showsBadge(cell(12), row.image)) << row.identifier;
        EXPECT_EQ(cell(12)->title(), row.identifier);
        dismiss();
    }
}

TEST_F(FlipsideGrid, NumbersComeInValidPairsForTheRoundsOperator)
{
    usePreset("intermediate");
    for (int round = 0; round < 20; ++round) {
        auto& s = start();
        std::vector<int> numbers;
        for (int k = 0; k < 25; ++k) {
            if (k != 12)
                numbers.push_back(GameRules::intValue(cell(k)->title()));
        }
        // Every number has a partner: pair them off greedily, larger first for "-".
        std::sort(numbers.begin(), numbers.end());
        bool minus = FlipsideTestApi::mathType() == 1;
        EXPECT_EQ(s.mathTypeLbl()->text(), minus ? "-" : "+");
        std::vector<bool> used(numbers.size());
        int matched = 0;
        for (size_t i = 0; i < numbers.size(); ++i) {
            if (used[i])
                continue;
            for (size_t j = i + 1; j < numbers.size(); ++j) {
                int partner = minus ? numbers[i] + s.total() : s.total() - numbers[i];
                if (!used[j] && numbers[j] == partner) {
                    used[i] = used[j] = true;
                    ++matched;
                    break;
                }
            }
        }
        EXPECT_EQ(matched, 12) << "round " << round << " target " << s.total();
        dismiss();
    }
}

TEST_F(FlipsideGrid, AdditionAloneOnEasy)
{
    usePreset("easy");
    for (int round = 0; round < 10; ++round) {
        auto& s = start();
        EXPECT_EQ(s.mathTypeLbl()->text(), "+");
        EXPECT_EQ(FlipsideTestApi::mathType(), 0);
        EXPECT_GE(s.total(), 3);
        EXPECT_LE(s.total(), 14);
        dismiss();
    }
}

TEST_F(FlipsideGrid, AGridBuiltUnderMathPowerHasWhiteTitles)
{
    usePreset("easy");
    FlipsideTestApi::setMathPower(true);
    start();
    for (int k = 0; k < 16; ++k) {
        EXPECT_TRUE(shows(cell(k), CellLook::MathPower));
        EXPECT_EQ(cell(k)->titleColor(), kit::Color::white());
    }
}

TEST_F(FlipsideGrid, TaskLineFollowsThePicks)
{
    usePreset("easy");
    auto& s = start();
    s.setTotal(12);
    struct Case {
        std::vector<PickEntry> picks;
        bool oneShown, twoShown;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        { {}, true, true, "", "" },
        { { { 100, 7, 0 } }, false, true, "7", "" },
        { { { 100, 7, 0 }, { 101, 0, 0 } }, false, false, "7", "0" },
    };
    for (const auto& c : cases) {
        s.setSelectedButtons(c.picks);
        s.parseTaskLabel();
        EXPECT_EQ(!s.numberOne()->isHidden(), c.oneShown);
        EXPECT_EQ(!s.numberTwo()->isHidden(), c.twoShown);
        EXPECT_EQ(s.numberOneLbl()->text(), c.first);
        EXPECT_EQ(s.numberTwoLbl()->text(), c.second);
        EXPECT_EQ(s.equalsLbl()->text(), "12");
    }
}

TEST_F(FlipsideGrid, ActionsCanBeGivenAndTakenFromNumberCells)
{
    usePreset("hard");
    auto& s = start();
    s.removeAllActions();
    EXPECT_FALSE(cell(0)->hasAction("buttonPressed"));
    EXPECT_TRUE(cell(12)->hasAction("powerUpPressed"));
    s.giveAllActions();
    EXPECT_TRUE(cell(0)->hasAction("buttonPressed"));
}

}
