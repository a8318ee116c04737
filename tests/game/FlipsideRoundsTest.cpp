#include "FlipsideFixture.h"

#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/RunLoop.h"
#include "network/GameNetworkService.h"
#include "network/NoticeBanner.h"
#include "tests/support/ClientCalls.h"
#include "tests/support/FlipsideTestApi.h"
#include "tests/support/GameNetworkTestApi.h"
#include "tests/support/ReferencePicture.h"

namespace {

class FlipsideRounds : public FlipsideFixture {
protected:
    // Finds and taps every pair of the round, as the player does.
    void clearRound()
    {
        while (auto pair = findPair()) {
            tap(pair->first);
            tap(pair->second);
        }
    }
};

TEST_F(FlipsideRounds, SlideOutAndSlideInPositions)
{
    struct Case {
        const char* preset;
        float x, outX, width;
    };
    const Case cases[] = {
        { "hard", 10, -290, 300 },
        { "easy", 40, -200, 240 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.preset);
        usePreset(c.preset);
        auto& s = start();
        kit::View* grid = s.gridView().get();
        EXPECT_EQ(grid->frame().x(), c.x);
        s.setTimeStart(0);
        s.endGame();
        // The new values hold at once; the drawn grid waits out the delay.
        EXPECT_FLOAT_EQ(grid->frame().x(), c.outX);
        EXPECT_FLOAT_EQ(grid->alpha(), 0);
        harness->advance(0.3);
        EXPECT_FLOAT_EQ(grid->presentationFrame().x(), c.x);
        // Half way through its 0.3 s, easing in and out: half way across.
        harness->advance(0.15);
        EXPECT_NEAR(grid->presentationFrame().x(), (c.x + c.outX) / 2, 0.5f);
        EXPECT_NEAR(grid->presentation().alpha, 0.5f, 0.01f);
        EXPECT_EQ(s.currentRound(), 1);
        harness->advance(0.16);
        // The next round stands beyond the right edge and slides to its place.
        EXPECT_EQ(s.currentRound(), 2);
        EXPECT_NEAR(grid->presentationFrame().x(), 320, 1);
        EXPECT_FLOAT_EQ(grid->frame().x(), c.x);
        EXPECT_FLOAT_EQ(grid->frame().width(), c.width);
        harness->advance(0.14);
        EXPECT_NEAR(grid->presentationFrame().x(), (320 + c.x) / 2, 0.5f);
        harness->advance(0.17);
        EXPECT_FLOAT_EQ(grid->presentationFrame().x(), c.x);
        EXPECT_FLOAT_EQ(grid->presentation().alpha, 1);
        dismiss();
    }
}

TEST_F(FlipsideRounds, NewGameStartsTheNextRound)
{
    usePreset("hard");
    auto& s = start();
    s.setMultiplier(7);
    s.setTimeStart(3);
    s.setPairsFound(4);
    s.setSelectedButtons({ { 100, 3, 0 } });
    FlipsideTestApi::setHighestTime(30);
    // The label and the dial show the round's last state: 3 of 30 seconds.
    s.parseTime();
    ASSERT_EQ(s.timeLbl()->text(), "3");
    std::shared_ptr<GraphView> dial = s.circle();
    ASSERT_EQ(dial->finish(), 36);
    std::shared_ptr<kit::Timer> clock = s.clock();
    kit::View* oldCell = cell(0);
    s.newGame();
    EXPECT_EQ(s.currentRound(), 2);
    EXPECT_EQ(s.roundLbl()->text(), "Round 2/12");
    EXPECT_EQ(s.multiplierLbl()->text(), "x 7");
    EXPECT_EQ(s.multiplier(), 7);
    EXPECT_EQ(s.pairsFound(), 0);
    EXPECT_TRUE(s.selectedButtons().empty());
    EXPECT_EQ(s.timeStart(), 15);
    EXPECT_EQ(FlipsideTestApi::highestTime(), 15);
    EXPECT_EQ(s.powerUps(), powerUpKinds());
    ASSERT_EQ(s.onScreenPowerUps().size(), 1u);
    EXPECT_EQ(s.onScreenPowerUps()[0].button.get(), cell(12));
    EXPECT_NE(cell(0), oldCell);
    EXPECT_EQ(s.gridView()->subviews().size(), 25u);
    EXPECT_TRUE(stopped(clock));
    EXPECT_FALSE(stopped(s.clock()));
    EXPECT_EQ(s.equalsLbl()->text(), std::to_string(s.total()));
    // The time label and the dial keep the old round's state until the
    // first tick.
    EXPECT_EQ(s.timeLbl()->text(), "3");
    EXPECT_TRUE(s.circle() == dial) << "the dial was rebuilt";
    EXPECT_EQ(dial->finish(), 36);
    harness->advance(1.01);
    EXPECT_EQ(s.timeLbl()->text(), "14");
    EXPECT_EQ(s.circle()->finish(), 336);
}

TEST_F(FlipsideRounds, SwitchGamesDoesNothingWhileTheRoundIsOn)
{
    usePreset("hard");
    auto& s = start();
    s.switchGames();
    harness->advance(0.7);
    EXPECT_EQ(s.currentRound(), 1);
    EXPECT_FLOAT_EQ(s.gridView()->frame().x(), 10);
    EXPECT_FLOAT_EQ(s.gridView()->alpha(), 1);
}

TEST_F(FlipsideRounds, ARoundEndsOnceEvenWhenTheClockTicksDuringItsSlideOut)
{
    usePreset("hard");
    auto& s = start();
    harness->advance(0.7);
    s.setTimeStart(1);
    clearRound();
    EXPECT_TRUE(FlipsideTestApi(s).isRoundOver());
    EXPECT_EQ(s.pairsFound(), 12);
    // The found pairs added seconds; take them back so that the clock's
    // next tick, 0.3 s from now and inside the slide-out, reads 0.
    s.setTimeStart(1);
    harness->advance(0.35);
    EXPECT_EQ(s.timeLbl()->text(), "0");
    EXPECT_TRUE(stopped(s.clock()));
    EXPECT_EQ(FlipsideTestApi::incorrectPairs(), 0);
    harness->advance(0.3);
    EXPECT_EQ(s.currentRound(), 2);
    EXPECT_EQ(count(achievements(), AchievementIds::spotlessRound), 1);
    harness->advance(2);
    EXPECT_EQ(s.currentRound(), 2);
    EXPECT_EQ(count(achievements(), AchievementIds::spotlessRound), 1);
}

TEST_F(FlipsideRounds, TheTimelineOfARoundChange)
{
    usePreset("hard");
    auto& s = start();
    ClientCallRecorder client;
    clearRound();
    double t0 = harness->now();
    // The numbers lost their action at once, and the clock still runs.
    EXPECT_FALSE(stopped(s.clock()));
    harness->advance(0.59);
    EXPECT_EQ(s.currentRound(), 1);
    EXPECT_TRUE(achievements().empty());
    EXPECT_TRUE(client.named("awardAchievement").empty());
    harness->advance(0.02);
    EXPECT_EQ(s.currentRound(), 2);
    EXPECT_EQ(achievements(), std::vector<std::string> { AchievementIds::spotlessRound });
    EXPECT_FALSE(FlipsideTestApi(s).isRoundOver());

    // The clean round reaches the score service complete, with its notice:
    // the service stores it and shows its banner over the game.
    EXPECT_EQ(client.named("awardAchievement"),
        (std::vector<GameNetworkTestApi::Call> {
            { "awardAchievement", { AchievementIds::spotlessRound, "100", "true" } } }));
    auto& service = network::GameNetworkService::shared();
    auto stored = service.store().achievement(AchievementIds::spotlessRound);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->percentComplete, 100.0);
    EXPECT_TRUE(stored->completedAt.has_value());
    network::NoticeBanner* banner = service.currentNotice();
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->title(), "Spotless Round");
    EXPECT_EQ(banner->superview(), window.get());
    // Slid in over the next round, which has slid in too.
    harness->advance(t0 + 0.95 - harness->now());
    EXPECT_TRUE(looksAsDrawn(*harness, "flipside_banner"));
    int left = s.timeStart();
    // The new round's first tick comes a second after it started.
    harness->advance(t0 + 1.59 - harness->now());
    EXPECT_EQ(s.timeStart(), left);
    harness->advance(0.03);
    EXPECT_EQ(s.timeStart(), left - 1);
}

TEST_F(FlipsideRounds, ALeftOverNumberSpoilsTheCleanRoundAchievements)
{
    usePreset("hard");
    auto& s = start();
    // Five pairs, then the clock runs out on the other fourteen numbers.
    for (int i = 0; i < 5; ++i) {
        auto pair = findPair();
        ASSERT_TRUE(pair);
        tap(pair->first);
        tap(pair->second);
    }
    s.setTimeStart(1);
    harness->advance(1.0);
    EXPECT_EQ(FlipsideTestApi::incorrectPairs(), 14);
    harness->advance(1.0);
    EXPECT_EQ(s.currentRound(), 2);
    EXPECT_TRUE(achievements().empty());
}

TEST_F(FlipsideRounds, TheLastRoundEndsTheGameAndShowsThePanel)
{
    usePreset("expert");
    auto& s = start();
    s.setCurrentRound(12);
    s.displayRound();
    // The last round is played through with Math Power on.
    cell(12)->setTitle("MP");
    tap(cell(12));
    ASSERT_TRUE(FlipsideTestApi::mathPower());
    clearRound();
    int score = s.totalScore();
    int multiplier = s.multiplier();
    int mathSecondsLeft = s.mathTimeLeft();
    ASSERT_GT(multiplier, 1);
    harness->advance(0.61);
    EXPECT_EQ(s.currentRound(), 13);
    // The round label keeps showing the last round, and the grid stays out.
    EXPECT_EQ(s.roundLbl()->text(), "Round 12/12");
    EXPECT_FLOAT_EQ(s.gridView()->frame().x(), -290);
    // Math Power ends with the game: off, its countdown stopped, the
    // multiplier not halved.
    EXPECT_FALSE(FlipsideTestApi::mathPower());
    EXPECT_TRUE(stopped(s.mathPowerTimer()));
    EXPECT_EQ(s.multiplier(), multiplier);
    EXPECT_TRUE(stopped(s.clock()));
    EXPECT_TRUE(stopped(s.constantTimer()));

    // The score goes first, then the clean-round and clean-game achievements.
    int submitted = logIndex("Highscore of " + std::to_string(score) + " given to leaderboard 471384");
    ASSERT_GE(submitted, 0);
    EXPECT_EQ(logCount("Highscore of"), 1);
    EXPECT_LT(submitted, logIndex(std::string("Attempted to give achievement: ") + AchievementIds::spotlessRound));
    // (The Math Power's own came with its tap.)
    EXPECT_EQ(achievements(),
        (std::vector<std::string> {
            AchievementIds::powerSurge, AchievementIds::spotlessRound, AchievementIds::spotlessGame }));

    ASSERT_TRUE(s.gameOverView());
    kit::View* panel = s.gameOverView().get();
    kit::View* background = panel->viewWithTag(1);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(panel->superview(), s.view());
    EXPECT_NEAR(panel->presentationFrame().x(), 320, 2);
    EXPECT_FLOAT_EQ(background->alpha(), 0);
    // From the slide-out's end (t = 0): the panel slides in until 0.3 s; the
    // playing interface waits 0.3 s, then fades out until 0.8 s; the panel's
    // background waits 0.5 s after the slide-in, then fades in until 1.8 s.
    double t0 = harness->now() - 0.01;
    auto at = [&](double t) { harness->advance(t0 + t - harness->now()); };
    at(0.15);
    EXPECT_GT(panel->presentationFrame().x(), 0);
    EXPECT_LT(panel->presentationFrame().x(), 320);
    at(0.29);
    EXPECT_FLOAT_EQ(s.interfaceView()->presentation().alpha, 1);
    at(0.31);
    EXPECT_FLOAT_EQ(panel->presentationFrame().x(), 0);
    at(0.55);
    EXPECT_NEAR(s.interfaceView()->presentation().alpha, 0.5f, 0.01f);
    at(0.79);
    EXPECT_GT(s.interfaceView()->presentation().alpha, 0);
    EXPECT_FLOAT_EQ(background->presentation().alpha, 0);
    at(0.81);
    EXPECT_FLOAT_EQ(s.interfaceView()->presentation().alpha, 0);
    at(1.3);
    EXPECT_NEAR(background->presentation().alpha, 0.5f, 0.01f);
    // Half faded in, the panel's background shows the play screen through it.
    std::shared_ptr<kit::Image> playBackground;
    for (const auto& part : s.view()->subviews()) {
        if (auto* picture = dynamic_cast<kit::ImageView*>(part.get()))
            playBackground = picture->image();
    }
    ASSERT_TRUE(playBackground);
    ASSERT_EQ(playBackground->name(), "flipside_background.png");
    auto frame = [&] {
        window->setNeedsDisplay();
        kit::RunLoop::main().renderFrame();
    };
    frame();
    frame();
    EXPECT_TRUE(playBackground->isDecoded());
    at(1.79);
    EXPECT_LT(background->presentation().alpha, 1);
    at(1.81);
    EXPECT_FLOAT_EQ(background->presentation().alpha, 1);
    EXPECT_EQ(presenter.finished, 0);
    // Once it is opaque, the play screen beneath it is no longer drawn: its
    // background gives up its pixels, the panel's keep theirs.
    frame();
    EXPECT_FALSE(playBackground->isDecoded());
    EXPECT_TRUE(static_cast<kit::ImageView*>(background)->image()->isDecoded());
    // Math Power's countdown never comes back to halve the multiplier.
    harness->advance(mathSecondsLeft + 2);
    EXPECT_EQ(s.multiplier(), multiplier);
    EXPECT_EQ(s.mathTimeLeft(), mathSecondsLeft);

    // "Back to main menu": the presenter is told and the panel taken down;
    // nothing is submitted again. The panel's pictures go at once, before
    // a frame decodes the play screen's background for the flip.
    auto panelBackground = static_cast<kit::ImageView*>(background)->image();
    kit::Button* back = harness->buttonTitled("Back to main menu");
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(harness->tap(back));
    EXPECT_EQ(presenter.finished, 1);
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_TRUE(panel->subviews().empty());
    EXPECT_EQ(logCount("Highscore of"), 1);
    EXPECT_FALSE(panelBackground->isDecoded());

    // The next game starts without Math Power.
    dismiss();
    auto& next = start();
    EXPECT_FALSE(FlipsideTestApi::mathPower());
    EXPECT_EQ(next.mathTimeLeft(), 0);
    EXPECT_EQ(next.mathPowerTimer(), nullptr);
    EXPECT_EQ(next.multiplier(), GameRules::startingMultiplier);
    EXPECT_TRUE(shows(cell(0), CellLook::InPlay));
    EXPECT_EQ(cell(0)->titleColor(), kit::Color::white());
    EXPECT_EQ(*next.circle()->colour(), GraphView::defaultColour());
}

TEST_F(FlipsideRounds, UnendingSubmitsNoScore)
{
    usePreset("unending");
    auto& s = start();
    s.setCurrentRound(3);
    s.setNoRounds(3);
    clearRound();
    harness->advance(0.61);
    EXPECT_EQ(s.currentRound(), 4);
    EXPECT_EQ(logCount("Highscore of"), 0);
    EXPECT_TRUE(s.gameOverView());
}

TEST_F(FlipsideRounds, LeavingMidRoundStopsEverythingAndSubmitsNothing)
{
    usePreset("hard");
    auto& s = start();
    cell(12)->setTitle("MP");
    tap(cell(12));
    ASSERT_TRUE(FlipsideTestApi::mathPower());
    ASSERT_EQ(s.multiplier(), 2);
    size_t awarded = achievements().size();
    s.completelyEndGame(false);
    EXPECT_EQ(presenter.finished, 1);
    EXPECT_TRUE(stopped(s.clock()));
    EXPECT_TRUE(stopped(s.constantTimer()));
    EXPECT_TRUE(stopped(s.mathPowerTimer()));
    EXPECT_FALSE(FlipsideTestApi::mathPower());
    // The cells keep their looks and the multiplier is not halved, now or
    // when the countdown would have ended.
    EXPECT_TRUE(shows(cell(0), CellLook::MathPower));
    harness->advance(12);
    EXPECT_EQ(s.multiplier(), 2);
    EXPECT_EQ(s.mathTimeLeft(), 10);
    EXPECT_TRUE(shows(cell(0), CellLook::MathPower));
    EXPECT_EQ(logCount("Highscore of"), 0);
    EXPECT_EQ(s.gameOverView(), nullptr);
    EXPECT_EQ(achievements().size(), awarded) << "only the power-up's own";
}

}
