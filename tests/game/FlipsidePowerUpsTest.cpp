#include "FlipsideFixture.h"

namespace {

class FlipsidePowerUps : public FlipsideFixture {
protected:
    // A "hard" round whose centre carries the power-up `identifier`.
    FlipsideViewController& withCentre(const std::string& identifier)
    {
        usePreset("hard");
        auto& s = start();
        cell(12)->setTitle(identifier);
        harness->platform().clearRecords();
        return s;
    }
};

TEST_F(FlipsidePowerUps, EachKindsSoundsAchievementAndEffect)
{
    struct Case {
        const char* identifier;
        std::vector<std::string> sounds;
        std::vector<std::string> achievements;
        int timeStart;
        int multiplier;
    };
    const Case cases[] = {
        { "TI", { "click", "powerUp" }, { "450812" }, 15 + 5, 7 },
        { "TD", { "click", "powerDown" }, { "450864" }, 15 - 3, 7 },
        { "MR", { "click", "powerDown" }, { "450864" }, 15, 1 },
        { "XX", { "click" }, {}, 15, 7 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        auto& s = withCentre(c.identifier);
        s.setMultiplier(7);
        size_t awarded = achievements().size();
        tap(cell(12));
        EXPECT_EQ(harness->soundNames(), c.sounds);
        auto all = achievements();
        EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(awarded), all.end()), c.achievements);
        EXPECT_EQ(s.timeStart(), c.timeStart);
        EXPECT_EQ(s.multiplier(), c.multiplier);
        if (c.multiplier == 1) {
            EXPECT_EQ(s.multiplierLbl()->text(), "x 1");
        }
        // Used and turned off: an emptied cell with no live entry.
        EXPECT_TRUE(shows(cell(12), "buttonDeactivated.png"));
        EXPECT_EQ(cell(12)->title(), "");
        EXPECT_FALSE(cell(12)->hasAction("powerUpPressed"));
        EXPECT_TRUE(s.onScreenPowerUps().empty());
        dismiss();
    }
}

TEST_F(FlipsidePowerUps, TimeDecreaseCanEndTheRound)
{
    auto& s = withCentre("TD");
    s.setTimeStart(2);
    tap(cell(12));
    EXPECT_EQ(s.timeStart(), -1);
    EXPECT_EQ(s.timeLbl()->text(), "0");
    EXPECT_EQ(s.circle()->finish(), -24);
    EXPECT_TRUE(s.isRoundOver());
    EXPECT_TRUE(shows(cell(12), "buttonDeactivated.png"));
}

TEST_F(FlipsidePowerUps, MathPowerDoublesAndRunsTenSeconds)
{
    auto& s = withCentre("MP");
    s.setMultiplier(25);
    kit::Button* picked = cell(0);
    tap(picked);
    tap(cell(12));
    EXPECT_EQ(harness->soundNames(), (std::vector<std::string> { "click", "click", "powerUp" }));
    EXPECT_EQ(achievements(), std::vector<std::string> { "450854" });
    EXPECT_TRUE(FlipsideViewController::mathPower());
    EXPECT_EQ(s.mathTimeLeft(), 10);
    EXPECT_EQ(s.multiplier(), 50);
    EXPECT_EQ(s.multiplierLbl()->text(), "x 50");
    EXPECT_TRUE(shows(picked, "buttonPressed.png"));
    EXPECT_TRUE(shows(cell(1), "buttonMathPower.png"));
    EXPECT_EQ(cell(1)->titleColor(), FlipsideViewController::mathPowerTitleColour());
    ASSERT_TRUE(s.mathPowerTimer());
    EXPECT_TRUE(s.mathPowerTimer()->repeats());
    harness->advance(1.01);
    EXPECT_EQ(*s.circle()->colour(), GraphView::mathPowerColour());

    harness->advance(8.0);
    EXPECT_EQ(s.mathTimeLeft(), 1);
    EXPECT_TRUE(FlipsideViewController::mathPower());
    harness->advance(1.0);
    EXPECT_FALSE(FlipsideViewController::mathPower());
    EXPECT_EQ(s.mathTimeLeft(), 0);
    EXPECT_EQ(s.multiplier(), 25);
    EXPECT_TRUE(stopped(s.mathPowerTimer()));
    EXPECT_TRUE(shows(cell(1), "button.png"));
    EXPECT_EQ(cell(1)->titleColor(), kit::Color::white());
    EXPECT_TRUE(shows(picked, "buttonPressed.png"));
}

TEST_F(FlipsidePowerUps, ASecondMathPowerAddsTenSecondsAndDoublesAgain)
{
    auto& s = withCentre("MP");
    s.setMultiplier(3);
    s.setTimeStart(100); // a round that outlasts both
    tap(cell(12));
    harness->advance(6.01);
    EXPECT_EQ(s.mathTimeLeft(), 4);
    // A second one, spawned on the emptied centre.
    cell(12)->setTitle("MP");
    cell(12)->addAction("powerUpPressed", s.actionNamed("powerUpPressed"));
    tap(cell(12));
    EXPECT_EQ(s.mathTimeLeft(), 14);
    EXPECT_EQ(s.multiplier(), 12);
    harness->advance(13.9);
    EXPECT_TRUE(FlipsideViewController::mathPower());
    harness->advance(0.2);
    EXPECT_FALSE(FlipsideViewController::mathPower());
    EXPECT_EQ(s.multiplier(), 6);
}

TEST_F(FlipsidePowerUps, HintMarksAValidPair)
{
    struct Case {
        int mathType;
        int target;
        std::vector<int> numbers;
        int fillA, fillB;
    };
    const Case cases[] = {
        // Every number has a partner, as in a generated grid.
        { 0, 10, { 3, 7, 4, 6 }, 1, 9 },
        { 1, 10, { 13, 3, 12, 2 }, 11, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mathType ? "-" : "+");
        auto& s = withCentre("H");
        size_t awarded = achievements().size();
        std::vector<int> numbers = c.numbers;
        while (numbers.size() < 24) {
            numbers.push_back(c.fillA);
            numbers.push_back(c.fillB);
        }
        setNumbers(numbers);
        s.setTotal(c.target);
        FlipsideViewController::setMathType(c.mathType);
        tap(cell(12));
        EXPECT_EQ(achievements().size(), awarded + 1);
        EXPECT_EQ(achievements().back(), "580862");
        std::vector<int> hinted;
        for (int k = 0; k < 25; ++k) {
            if (shows(cell(k), "hint.png"))
                hinted.push_back(GameRules::intValue(cell(k)->title()));
        }
        ASSERT_EQ(hinted.size(), 2u);
        int a = std::max(hinted[0], hinted[1]), b = std::min(hinted[0], hinted[1]);
        EXPECT_EQ(c.mathType ? a - b : a + b, c.target);
        dismiss();
    }
}

TEST_F(FlipsidePowerUps, HintWithNothingToFindMarksNothingMore)
{
    auto& s = withCentre("H");
    std::vector<int> numbers(24, 90);
    setNumbers(numbers);
    s.setTotal(10);
    FlipsideViewController::setMathType(1);
    tap(cell(12));
    // No number has a partner: each pass marks its first number and starts
    // again, until fewer than two candidates are left.
    int marked = 0;
    for (int k = 0; k < 25; ++k)
        marked += shows(cell(k), "hint.png");
    EXPECT_EQ(marked, 23);
    EXPECT_TRUE(shows(cell(12), "buttonDeactivated.png"));
}

TEST_F(FlipsidePowerUps, TheTouchCircleRisesOrSinksAndFades)
{
    usePreset("hard");
    auto& s = start();
    struct Case {
        std::optional<std::string> text;
        float dy;
    };
    const Case cases[] = { { "+120", -2 }, { "-30", 2 }, { "", 2 }, { std::nullopt, 2 }, { "0", 2 } };
    for (const auto& c : cases) {
        s.touchCircleAnimateWithX(100, 200, c.text);
        EXPECT_TRUE(s.touchCircle()->isHidden());
        EXPECT_EQ(s.touchCircle()->frame(), kit::Rect(100, 200, 40, 40));
        EXPECT_EQ(s.touchCircleLabel()->text(), c.text.value_or(""));
        EXPECT_FLOAT_EQ(s.touchCircleImage()->alpha(), 0.8f);
        ASSERT_TRUE(s.touchCircleTimer());
        EXPECT_DOUBLE_EQ(s.touchCircleTimer()->interval(), 0.0166);
        int steps = 0;
        float ringGoneAt = 0;
        while (!stopped(s.touchCircleTimer()) && steps < 100) {
            s.moveTouchCircle();
            ++steps;
            if (steps == 1) {
                EXPECT_FALSE(s.touchCircle()->isHidden());
            }
            if (!ringGoneAt && s.touchCircleImage()->alpha() <= 0)
                ringGoneAt = s.touchCircleImage()->frame().width();
        }
        EXPECT_EQ(steps, 41);
        EXPECT_FLOAT_EQ(ringGoneAt, 54);
        EXPECT_FLOAT_EQ(s.touchCircleLabel()->frame().y(), -20 + 41 * c.dy);
        EXPECT_TRUE(s.touchCircle()->isHidden());
        EXPECT_EQ(s.touchCircleLabel()->alpha(), 0.0f);
        // The circle was drawn above everything of the playing interface.
        EXPECT_EQ(s.interfaceView()->subviews().back(), s.touchCircle());
    }
}

}
