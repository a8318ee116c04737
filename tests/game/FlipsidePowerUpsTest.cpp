#include "FlipsideFixture.h"
#include "tests/support/FlipsideTestApi.h"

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

    // The given numbers on the first cells, every other number matched: a
    // grid whose candidates the test knows.
    void onlyInPlay(const std::vector<int>& numbers)
    {
        size_t next = 0;
        for (int k = 0; k < cellCount(); ++k) {
            if (k == 12)
                continue;
            kit::Button* b = cell(k);
            if (next < numbers.size()) {
                b->setTitle(std::to_string(numbers[next++]));
            } else {
                FlipsideCells::setLook(*b, CellLook::Matched);
                b->setTitle("");
            }
        }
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
        { "TI", { "click", "powerUp" }, { AchievementIds::borrowedTime }, 15 + GameRules::timeIncreaseSeconds, 7 },
        { "TD", { "click", "powerDown" }, { AchievementIds::bumpyRide }, 15 - GameRules::timeDecreaseSeconds, 7 },
        { "MR", { "click", "powerDown" }, { AchievementIds::bumpyRide }, 15, GameRules::startingMultiplier },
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
        if (c.multiplier == GameRules::startingMultiplier) {
            EXPECT_EQ(s.multiplierLbl()->text(), "x 1");
        }
        // Used and turned off: an emptied cell with no live entry.
        EXPECT_TRUE(shows(cell(12), CellLook::Matched));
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
    EXPECT_TRUE(FlipsideTestApi(s).isRoundOver());
    EXPECT_TRUE(shows(cell(12), CellLook::Matched));
}

TEST_F(FlipsidePowerUps, MathPowerDoublesAndRunsTenSeconds)
{
    auto& s = withCentre("MP");
    s.setMultiplier(25);
    kit::Button* picked = cell(0);
    tap(picked);
    tap(cell(12));
    EXPECT_EQ(harness->soundNames(), (std::vector<std::string> { "click", "click", "powerUp" }));
    EXPECT_EQ(achievements(), std::vector<std::string> { AchievementIds::powerSurge });
    EXPECT_TRUE(FlipsideTestApi::mathPower());
    EXPECT_EQ(s.mathTimeLeft(), GameRules::mathPowerSeconds);
    EXPECT_EQ(s.multiplier(), 50);
    EXPECT_EQ(s.multiplierLbl()->text(), "x 50");
    EXPECT_TRUE(shows(picked, CellLook::Picked));
    EXPECT_TRUE(shows(cell(1), CellLook::MathPower));
    EXPECT_EQ(cell(1)->titleColor(), FlipsideViewController::mathPowerTitleColour());
    ASSERT_TRUE(s.mathPowerTimer());
    EXPECT_TRUE(s.mathPowerTimer()->repeats());
    harness->advance(1.01);
    EXPECT_EQ(*s.circle()->colour(), GraphView::mathPowerColour());

    harness->advance(8.0);
    EXPECT_EQ(s.mathTimeLeft(), 1);
    EXPECT_TRUE(FlipsideTestApi::mathPower());
    harness->advance(1.0);
    EXPECT_FALSE(FlipsideTestApi::mathPower());
    EXPECT_EQ(s.mathTimeLeft(), 0);
    EXPECT_EQ(s.multiplier(), 25);
    EXPECT_TRUE(stopped(s.mathPowerTimer()));
    EXPECT_TRUE(shows(cell(1), CellLook::InPlay));
    EXPECT_EQ(cell(1)->titleColor(), kit::Color::white());
    EXPECT_TRUE(shows(picked, CellLook::Picked));
}

TEST_F(FlipsidePowerUps, ASecondMathPowerAddsTenSecondsAndDoublesAgain)
{
    auto& s = withCentre("MP");
    s.setMultiplier(3);
    s.setTimeStart(100); // a round that outlasts both
    double t0 = harness->now();
    auto at = [&](double t) { harness->advance(t0 + t - harness->now()); };
    tap(cell(12));
    // Just before the countdown's seventh tick, a second one, spawned on
    // the emptied centre.
    at(6.9);
    EXPECT_EQ(s.mathTimeLeft(), 4);
    cell(12)->setTitle("MP");
    cell(12)->addAction("powerUpPressed", s.actionNamed("powerUpPressed"));
    tap(cell(12));
    EXPECT_EQ(s.mathTimeLeft(), 14);
    EXPECT_EQ(s.multiplier(), 12);
    // The countdown starts again: its next tick a second after the tap, at
    // 7.9 s, not at 7 s; the last at 20.9 s, not at 20 s.
    at(7.5);
    EXPECT_EQ(s.mathTimeLeft(), 14);
    at(8.0);
    EXPECT_EQ(s.mathTimeLeft(), 13);
    at(20.5);
    EXPECT_TRUE(FlipsideTestApi::mathPower());
    EXPECT_EQ(s.mathTimeLeft(), 1);
    EXPECT_EQ(s.multiplier(), 12);
    at(21.0);
    EXPECT_FALSE(FlipsideTestApi::mathPower());
    EXPECT_EQ(s.multiplier(), 6);
}

TEST_F(FlipsidePowerUps, HintMarksAValidPair)
{
    // The first number is drawn (again and again in a "-" round until it
    // is at least the target), the others are shuffled, and the first of
    // them that makes the target is its partner.
    struct Case {
        const char* name;
        int mathType;
        int target;
        std::vector<int> numbers; // on cells 0, 1, ...
        std::vector<uint32_t> draws;
        int first, partner; // cells
        bool mathPower;
        int picked; // a cell picked before the hint, or -1
    };
    const Case cases[] = {
        // 4 drawn; the shuffle turns 3 7 6 into 6 3 7.
        { "+, either pair", 0, 10, { 3, 7, 4, 6 }, { 2, 0, 0, 0 }, 2, 3, false, -1 },
        // 13 drawn; 3 12 2 shuffled to 2 3 12; 13 - 2 is no partner, 13 - 3 is.
        { "-, either pair", 1, 10, { 13, 3, 12, 2 }, { 0, 2, 2, 2 }, 0, 1, false, -1 },
        // Two partners for 3: the shuffle decides which.
        { "two partners, swapped", 0, 10, { 3, 7, 7 }, { 0, 1, 1 }, 0, 2, false, -1 },
        { "two partners, kept", 0, 10, { 3, 7, 7 }, { 0, 0, 1 }, 0, 1, false, -1 },
        // 3 is below the target and drawn again; 13 - 3 is the pair, though
        // 23 comes first and 23 - 13 is the target too.
        { "-, larger first", 1, 10, { 3, 13, 23 }, { 0, 1, 1, 1 }, 1, 0, false, -1 },
        { "under Math Power", 0, 10, { 4, 6 }, { 1, 0 }, 1, 0, true, -1 },
        // The picked 8 is a candidate and is drawn.
        { "a number picked", 0, 10, { 5, 8, 2 }, { 1, 0, 0 }, 1, 2, false, 1 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto& s = withCentre("H");
        onlyInPlay(c.numbers);
        s.setTotal(c.target);
        FlipsideTestApi::setMathType(c.mathType);
        int count = static_cast<int>(c.numbers.size());
        if (c.mathPower) {
            FlipsideTestApi::setMathPower(true);
            for (int k = 0; k < count; ++k) {
                FlipsideCells::setLook(*cell(k), CellLook::MathPower);
                cell(k)->setTitleColor(FlipsideViewController::mathPowerTitleColour());
            }
        }
        if (c.picked >= 0)
            tap(cell(c.picked));
        std::vector<std::optional<CellLook>> looks;
        std::vector<kit::Color> colours;
        for (int k = 0; k < count; ++k) {
            looks.push_back(FlipsideCells::lookOf(*cell(k)));
            colours.push_back(cell(k)->titleColor());
        }
        std::string taskLine = s.numberOneLbl()->text();
        size_t awarded = achievements().size();

        kit::Random::script(c.draws);
        tap(cell(12));
        EXPECT_EQ(kit::Random::scriptedLeft(), 0u) << "the draws: the first number, then the shuffle";
        EXPECT_EQ(achievements().size(), awarded + 1);
        EXPECT_EQ(achievements().back(), AchievementIds::brightIdea);
        for (int k = 0; k < count; ++k) {
            SCOPED_TRACE("cell " + std::to_string(k));
            if (k == c.first || k == c.partner) {
                EXPECT_TRUE(shows(cell(k), CellLook::Hinted));
            } else {
                EXPECT_EQ(FlipsideCells::lookOf(*cell(k)), looks[k]) << "changed look";
            }
            // Only the partner's title turns white; the first keeps its colour.
            EXPECT_EQ(cell(k)->titleColor(), k == c.partner ? kit::Color::white() : colours[k]);
        }
        // A picked number stays picked: the picks and the task line are as they were.
        EXPECT_EQ(s.selectedButtons().size(), c.picked >= 0 ? 1u : 0u);
        EXPECT_EQ(s.numberOneLbl()->text(), taskLine);
        FlipsideTestApi::setMathPower(false);
        dismiss();
    }
}

TEST_F(FlipsidePowerUps, HintWithNothingToFindMarksNothingMore)
{
    auto& s = withCentre("H");
    std::vector<int> numbers(24, 90);
    setNumbers(numbers);
    s.setTotal(10);
    FlipsideTestApi::setMathType(1);
    tap(cell(12));
    // No number has a partner: each pass marks its first number and starts
    // again, until fewer than two candidates are left.
    int marked = 0;
    for (int k = 0; k < 25; ++k)
        marked += shows(cell(k), CellLook::Hinted);
    EXPECT_EQ(marked, 23);
    EXPECT_TRUE(shows(cell(12), CellLook::Matched));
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
        SCOPED_TRACE(c.text.value_or("no text"));
        // A view added to the playing interface after the circle was built.
        s.interfaceView()->addSubview(kit::View::make<kit::View>(kit::Rect(0, 0, 10, 10)));
        ASSERT_NE(s.interfaceView()->subviews().back(), s.touchCircle());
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
                EXPECT_TRUE(s.interfaceView()->subviews().back() == s.touchCircle())
                    << "not brought in front of everything of the playing interface";
            }
            // The ring grows about its centre, the middle of the circle.
            kit::Rect ring = s.touchCircleImage()->frame();
            EXPECT_FLOAT_EQ(ring.midX(), 20) << "step " << steps;
            EXPECT_FLOAT_EQ(ring.midY(), 20) << "step " << steps;
            EXPECT_FLOAT_EQ(ring.width(), 30 + 3.0f * steps);
            EXPECT_FLOAT_EQ(s.touchCircleLabel()->frame().x(), 0);
            if (!ringGoneAt && s.touchCircleImage()->alpha() <= 0)
                ringGoneAt = ring.width();
        }
        EXPECT_EQ(steps, 41);
        EXPECT_FLOAT_EQ(ringGoneAt, 54);
        EXPECT_FLOAT_EQ(s.touchCircleLabel()->frame().y(), -20 + 41 * c.dy);
        EXPECT_TRUE(s.touchCircle()->isHidden());
        EXPECT_EQ(s.touchCircleLabel()->alpha(), 0.0f);
    }
}

TEST_F(FlipsidePowerUps, ASecondStartEndsTheFirstAndBeginsAfresh)
{
    usePreset("hard");
    auto& s = start();
    s.touchCircleAnimateWithX(100, 200, std::string("+50"));
    std::shared_ptr<kit::Timer> first = s.touchCircleTimer();
    harness->advance(0.1);
    ASSERT_FLOAT_EQ(s.touchCircleLabel()->frame().y(), -20 - 6 * 2);

    s.touchCircleAnimateWithX(30, 60, std::string("-30"));
    EXPECT_TRUE(stopped(first));
    ASSERT_TRUE(s.touchCircleTimer());
    EXPECT_NE(s.touchCircleTimer(), first);
    EXPECT_EQ(s.touchCircle()->frame(), kit::Rect(30, 60, 40, 40));
    EXPECT_EQ(s.touchCircleImage()->frame(), kit::Rect(5, 5, 30, 30));
    EXPECT_EQ(s.touchCircleLabel()->frame(), kit::Rect(0, -20, 40, 40));
    EXPECT_FLOAT_EQ(s.touchCircle()->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(s.touchCircleImage()->alpha(), 0.8f);
    EXPECT_FLOAT_EQ(s.touchCircleLabel()->alpha(), 0.8f);

    // Six steps in the next 0.1 s, all of them the second run's.
    harness->advance(0.1);
    EXPECT_FLOAT_EQ(s.touchCircleLabel()->frame().y(), -20 + 6 * 2);
    EXPECT_FLOAT_EQ(s.touchCircleImage()->frame().width(), 30 + 6 * 3);
    EXPECT_FLOAT_EQ(s.touchCircleLabel()->alpha(), 0.68f);
    EXPECT_EQ(s.touchCircle()->frame(), kit::Rect(30, 60, 40, 40));
}

TEST_F(FlipsidePowerUps, ATapGoesThroughTheTouchCircleToTheCellBeneath)
{
    usePreset("hard");
    auto& s = start();
    kit::Button* beneath = cell(6);
    kit::Rect place = beneath->frameInWindow();
    s.touchCircleAnimateWithX(place.midX() - 20, place.midY() - 20, std::string("+10"));
    harness->advance(0.02);
    ASSERT_FALSE(s.touchCircle()->isHidden());
    ASSERT_EQ(s.interfaceView()->subviews().back(), s.touchCircle());
    ASSERT_TRUE(s.touchCircle()->frameInWindow().contains({ place.midX(), place.midY() }));

    harness->tap({ place.midX(), place.midY() });
    EXPECT_TRUE(shows(beneath, CellLook::Picked));
    ASSERT_EQ(s.selectedButtons().size(), 1u);
    EXPECT_EQ(s.selectedButtons()[0].tag, beneath->tag());
}

}
