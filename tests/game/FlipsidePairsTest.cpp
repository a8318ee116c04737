#include "FlipsideFixture.h"
#include "tests/support/FlipsideTestApi.h"

namespace {

class FlipsidePairs : public FlipsideFixture {
protected:
    // A "hard" round of the worked example: "-", target 17, score 400, x 3, 9 s left.
    FlipsideViewController& workedExample()
    {
        usePreset("hard");
        auto& s = start();
        setNumbers({ 22, 5, 9, 30 });
        s.setTotal(17);
        FlipsideTestApi::setMathType(1);
        s.setTotalScore(400);
        s.setMultiplier(3);
        s.setTimeStart(9);
        harness->platform().clearRecords();
        return s;
    }
};

TEST_F(FlipsidePairs, TheWorkedExample)
{
    auto& s = workedExample();
    kit::Button* a = cellShowing(22);
    kit::Button* b = cellShowing(5);

    FlipsideTestApi::setConstantCount(2.0f);
    tap(a);
    EXPECT_EQ(harness->soundNames(), std::vector<std::string> { "click" });
    EXPECT_TRUE(shows(a, CellLook::Picked));
    EXPECT_EQ(s.numberOneLbl()->text(), "22");
    EXPECT_TRUE(s.numberOne()->isHidden());
    EXPECT_FALSE(s.numberTwo()->isHidden());
    EXPECT_EQ(s.touchCircleLabel()->text(), "");
    // Centred on the tapped cell: the grid stands at (10, 135) in the
    // playing interface, the cell at its top left.
    EXPECT_EQ(s.touchCircle()->frame(), kit::Rect(10 + 29 - 20, 135 + 29 - 20, 40, 40));
    EXPECT_EQ(s.clearUpTimer(), nullptr);
    EXPECT_EQ(FlipsideTestApi::lastClicked(), a);

    FlipsideTestApi::setConstantCount(2.75f);
    tap(b);
    for (kit::Button* matched : { a, b }) {
        EXPECT_TRUE(shows(matched, CellLook::Matched));
        EXPECT_TRUE(showsHighlighted(matched, CellLook::Matched));
        EXPECT_EQ(matched->title(), "");
        EXPECT_FALSE(matched->hasAction("buttonPressed"));
    }
    EXPECT_EQ(FlipsideTestApi::fastestPair(), 0.75f);
    EXPECT_EQ(s.pairsFound(), 1);
    EXPECT_EQ(s.multiplier(), 4);
    EXPECT_EQ(s.multiplierLbl()->text(), "x 4");
    EXPECT_EQ(s.totalScore(), 519);
    EXPECT_EQ(s.scoreLbl()->text(), "519");
    EXPECT_EQ(s.timeStart(), 11);
    EXPECT_EQ(s.timeLbl()->text(), "11");
    EXPECT_EQ(harness->soundNames(), (std::vector<std::string> { "click", "click", "correct" }));
    EXPECT_EQ(FlipsideTestApi::correctPairs(), 1);
    EXPECT_EQ(s.touchCircleLabel()->text(), "+119");
    EXPECT_EQ(s.touchCircle()->frame(), kit::Rect(10 + 60 + 29 - 20, 135 + 29 - 20, 40, 40));
    EXPECT_EQ(FlipsideTestApi::lastClicked(), b);
    // The task line keeps both numbers until the clear-up.
    EXPECT_EQ(s.numberOneLbl()->text(), "22");
    EXPECT_EQ(s.numberTwoLbl()->text(), "5");
    EXPECT_TRUE(s.selectedButtons().empty());
    harness->advance(1.49);
    EXPECT_EQ(s.numberTwoLbl()->text(), "5");
    harness->advance(0.02);
    EXPECT_EQ(s.numberOneLbl()->text(), "");
    EXPECT_EQ(s.numberTwoLbl()->text(), "");
    EXPECT_FALSE(s.numberOne()->isHidden());

    // The clock ticked once in those 1.5 s.
    s.setTimeStart(11);
    kit::Button* c = cellShowing(9);
    kit::Button* d = cellShowing(30);
    harness->platform().clearRecords();
    tap(c);
    tap(d);
    for (kit::Button* wrong : { c, d }) {
        EXPECT_TRUE(shows(wrong, CellLook::InPlay));
        EXPECT_EQ(wrong->titleColor(), kit::Color::white());
        EXPECT_TRUE(wrong->hasAction("buttonPressed"));
    }
    EXPECT_EQ(c->title(), "9");
    EXPECT_EQ(s.totalScore(), 519 - GameRules::wrongPairPoints);
    EXPECT_EQ(s.multiplier(), GameRules::startingMultiplier);
    EXPECT_EQ(s.multiplierLbl()->text(), "x 1");
    EXPECT_EQ(s.timeStart(), 11 - GameRules::wrongPairSeconds);
    EXPECT_EQ(harness->soundNames(), (std::vector<std::string> { "click", "click", "incorrect" }));
    EXPECT_EQ(FlipsideTestApi::incorrectPairs(), 1);
    EXPECT_EQ(s.touchCircleLabel()->text(), GameRules::wrongPairText());
    EXPECT_EQ(s.pairsFound(), 1);
}

TEST_F(FlipsidePairs, SubtractionJudgesByTapOrderAndPassesOverAFirstZero)
{
    struct Case {
        int first, second;
        bool correct;
    };
    const Case cases[] = {
        { 13, 3, true },
        { 3, 13, false },
        { 0, 10, true },
        { 10, 0, true },
        { 12, 1, false },
    };
    usePreset("hard");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
        auto& s = start();
        setNumbers({ c.first, c.second });
        s.setTotal(10);
        FlipsideTestApi::setMathType(1);
        kit::Button* a = cellShowing(c.first);
        kit::Button* b = cellShowing(c.second, c.first == c.second ? 1 : 0);
        tap(a);
        tap(b);
        EXPECT_EQ(s.pairsFound(), c.correct ? 1 : 0);
        EXPECT_EQ(FlipsideTestApi::incorrectPairs(), c.correct ? 0 : 1);
        dismiss();
    }
}

TEST_F(FlipsidePairs, TappingThePickedNumberAgainCancelsAtNoCost)
{
    auto& s = workedExample();
    kit::Button* a = cellShowing(22);
    tap(a);
    tap(a);
    EXPECT_TRUE(shows(a, CellLook::InPlay));
    EXPECT_TRUE(s.selectedButtons().empty());
    EXPECT_EQ(s.numberOneLbl()->text(), "");
    EXPECT_FALSE(s.numberOne()->isHidden());
    EXPECT_EQ(s.totalScore(), 400);
    EXPECT_EQ(s.multiplier(), 3);
    EXPECT_EQ(s.timeStart(), 9);
    EXPECT_EQ(s.clearUpTimer(), nullptr);
    EXPECT_EQ(harness->soundNames(), (std::vector<std::string> { "click", "click" }));
    // The feedback runs with no text, sinking.
    EXPECT_EQ(s.touchCircleLabel()->text(), "");
    EXPECT_TRUE(FlipsideTestApi::isNegative());

    // Under Math Power the cancelled pick returns in its look.
    FlipsideTestApi::setMathPower(true);
    tap(a);
    tap(a);
    EXPECT_TRUE(shows(a, CellLook::MathPower));
    EXPECT_EQ(a->titleColor(), FlipsideViewController::mathPowerTitleColour());
}

TEST_F(FlipsidePairs, MultiplierBoundsWithAndWithoutMathPower)
{
    struct Case {
        int before;
        bool mathPower;
        int after;
    };
    const int limit = GameRules::multiplierLimit;
    const Case cases[] = { { limit - 1, false, limit }, { limit - 1, true, limit + 1 }, { limit, true, limit },
        { limit + 1, false, limit + 1 }, { 1, true, 3 } };
    usePreset("easy");
    for (const auto& c : cases) {
        auto& s = start();
        setNumbers({ 1, 2 });
        s.setTotal(3);
        s.setMultiplier(c.before);
        FlipsideTestApi::setMathPower(c.mathPower);
        tap(cellShowing(1));
        tap(cellShowing(2));
        EXPECT_EQ(s.multiplier(), c.after) << c.before << (c.mathPower ? " under Math Power" : "");
        FlipsideTestApi::setMathPower(false);
        dismiss();
    }
}

TEST_F(FlipsidePairs, PointsTruncateAndTheScoreStopsAtZero)
{
    // Easy, 12 s left, x 2 before the pair: (100 + 24 + 50) * 3 / 8 = 65.
    usePreset("easy");
    auto& s = start();
    setNumbers({ 1, 2, 4, 5 });
    s.setTotal(3);
    s.setTimeStart(12);
    s.setMultiplier(2);
    s.setTotalScore(20);
    tap(cellShowing(1));
    tap(cellShowing(2));
    EXPECT_EQ(s.totalScore(), 85);
    // A wrong pair with 20 points leaves 0, not -10.
    s.setTotalScore(20);
    tap(cellShowing(4));
    tap(cellShowing(5));
    EXPECT_EQ(s.totalScore(), 0);
    EXPECT_EQ(s.scoreLbl()->text(), "0");
    EXPECT_EQ(s.multiplier(), GameRules::startingMultiplier);
}

TEST_F(FlipsidePairs, FastestPairIgnoresAZeroAndKeepsTheShortest)
{
    usePreset("easy");
    auto& s = start();
    setNumbers({ 1, 2, 1, 2, 1, 2 });
    s.setTotal(3);
    // Two taps within one tick: a pair time of 0, which counts as none.
    FlipsideTestApi::setConstantCount(1.0f);
    tap(cellShowing(1));
    tap(cellShowing(2));
    EXPECT_EQ(FlipsideTestApi::fastestPair(), 0.0f);
    FlipsideTestApi::setConstantCount(2.0f);
    tap(cellShowing(1));
    FlipsideTestApi::setConstantCount(2.5f);
    tap(cellShowing(2));
    EXPECT_EQ(FlipsideTestApi::fastestPair(), 0.5f);
    FlipsideTestApi::setConstantCount(3.0f);
    tap(cellShowing(1));
    FlipsideTestApi::setConstantCount(4.0f);
    tap(cellShowing(2));
    EXPECT_EQ(FlipsideTestApi::fastestPair(), 0.5f);
    EXPECT_EQ(s.pairsFound(), 3);
}

TEST_F(FlipsidePairs, EveryClearUpTimerFiresOnceAndIsNeverStopped)
{
    usePreset("easy");
    auto& s = start();
    setNumbers({ 1, 2, 1, 2, 7 });
    s.setTotal(3);
    tap(cellShowing(1));
    tap(cellShowing(2));
    std::shared_ptr<kit::Timer> first = s.clearUpTimer();
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->repeats());
    double due = first->fireDate();
    harness->advance(1.0);
    tap(cellShowing(1));
    tap(cellShowing(2));
    EXPECT_NE(s.clearUpTimer(), first);
    EXPECT_EQ(first->fireDate(), due);
    // A pick stands when the first clear-up fires: the line shows it.
    harness->advance(0.2);
    tap(cellShowing(7));
    harness->advance(0.35);
    EXPECT_EQ(s.numberOneLbl()->text(), "7");
    EXPECT_TRUE(s.numberTwoLbl()->text().empty());
}

TEST_F(FlipsidePairs, TheRoundEndPassChargesEveryNumberInPlayOnce)
{
    usePreset("hard");
    auto& s = start();
    setNumbers({ 1, 2 });
    s.setTotal(3);
    FlipsideTestApi::setMathType(0);
    tap(cellShowing(1));
    tap(cellShowing(2)); // a matched pair
    kit::Button* picked = cell(5);
    tap(picked);
    FlipsideCells::setLook(*cell(6), CellLook::Hinted);
    s.setTotalScore(5000);
    FlipsideTestApi::setIncorrectPairs(0);
    harness->platform().clearRecords();

    s.disableAllButtons();
    // 24 numbers, two of them matched: 22 left, the picked and the hinted included.
    EXPECT_EQ(s.totalScore(), 5000 - 22 * GameRules::leftOverPoints);
    EXPECT_EQ(FlipsideTestApi::incorrectPairs(), 22);
    EXPECT_EQ(s.multiplier(), GameRules::startingMultiplier);
    EXPECT_TRUE(shows(picked, CellLook::LeftOver));
    EXPECT_TRUE(showsHighlighted(picked, CellLook::LeftOver));
    EXPECT_FALSE(picked->title().empty());
    EXPECT_TRUE(shows(cell(6), CellLook::LeftOver));
    EXPECT_EQ(s.selectedButtons().size(), 1u);
    for (int k = 0; k < 25; ++k)
        EXPECT_FALSE(cell(k)->hasAction("buttonPressed"));
    EXPECT_TRUE(cell(12)->hasAction("powerUpPressed"));
    EXPECT_TRUE(harness->soundNames().empty());

    s.disableAllButtons();
    EXPECT_EQ(s.totalScore(), 5000 - 22 * GameRules::leftOverPoints);
    EXPECT_EQ(FlipsideTestApi::incorrectPairs(), 22);
}

TEST_F(FlipsidePairs, AWrongPairWithOneSecondLeftEndsTheRound)
{
    usePreset("easy");
    auto& s = start();
    setNumbers({ 4, 5 });
    s.setTotal(3);
    s.setTimeStart(1);
    s.setTotalScore(1000);
    tap(cellShowing(4));
    tap(cellShowing(5));
    EXPECT_TRUE(FlipsideTestApi(s).isRoundOver());
    EXPECT_EQ(s.timeLbl()->text(), "0");
    // The pair's cost, then the cost of each of the 16 numbers left, the pair's two included.
    EXPECT_EQ(s.totalScore(), 1000 - GameRules::wrongPairPoints - 16 * GameRules::leftOverPoints);
    EXPECT_EQ(FlipsideTestApi::incorrectPairs(), 17);
    EXPECT_EQ(s.touchCircleLabel()->text(), GameRules::wrongPairText());
    EXPECT_TRUE(stopped(s.clock()));
}

TEST_F(FlipsidePairs, ATapOnAnEmptiedCellOnlyClicks)
{
    usePreset("hard");
    auto& s = start();
    kit::Button* centre = cell(12);
    s.turnOffPowerUp(centre);
    harness->platform().clearRecords();
    s.buttonPressed(centre);
    EXPECT_EQ(harness->soundNames(), std::vector<std::string> { "click" });
    EXPECT_TRUE(shows(centre, CellLook::Picked));
    EXPECT_TRUE(s.selectedButtons().empty());
}

TEST_F(FlipsidePairs, LabelTexts)
{
    usePreset("unending");
    auto& s = start();
    s.setCurrentRound(3);
    s.displayRound();
    EXPECT_EQ(s.roundLbl()->text(), "Round 3/--");
    s.setNoRounds(12);
    s.displayRound();
    EXPECT_EQ(s.roundLbl()->text(), "Round 3/12");
    s.setTotalScore(519);
    s.displayScore();
    EXPECT_EQ(s.scoreLbl()->text(), "519");
    s.setMultiplier(4);
    s.parseMultiplier();
    EXPECT_EQ(s.multiplierLbl()->text(), "x 4");
}

}
