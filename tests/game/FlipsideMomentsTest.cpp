#include "FlipsideFixture.h"

#include "app/AppClasses.h"
#include "app/MainViewController.h"
#include "tests/support/FlipsideTestApi.h"
#include "tests/support/GameNetworkTestApi.h"

#include <algorithm>

// Every action of the player at every moment of a game on "Hard" (15 s a
// round, 12 rounds), the in-between moments above all: the 0.6 s from a
// round's last pair to the next round, the slide-in, the last round's end
// and the half-second fades of the pause overlay. Each cell says what must
// then hold; a cell that cannot happen says so, and the button it names must
// take no touch at that moment.

namespace {

enum class Way {
    Harness, // a play screen in a bare window
    Menu, // the real program from its main window: "New game", "Hard"
};

enum class Moment {
    InPlay,
    BeforeSlideOut, // the last pair found, the grid not moving yet
    SlideOut,
    SlideIn,
    LastSlideOut,
    LastSlideOutMoving,
    PanelSlidingIn,
    OverlayFadingIn,
    OverlayFadingOut,
};

enum class Action {
    Pause,
    Return, // pause, then "Return to game" as soon as it takes a touch
    MainMenu, // pause, then "Main menu" as soon as it takes a touch
    TapCell, // the two numbers of a pair, where they are drawn
    PauseTwice,
    Background, // minimised for 10 s, then restored
};

constexpr int kept = -1; // as it was at the moment
constexpr int fullTime = 15;

// What holds once the action is over and the game has gone on a while.
struct Then {
    // False: the button takes no touch at this moment.
    bool possible { true };
    bool overlayShown { false };
    bool clockRuns { false };
    int round { 1 };
    int secondsLeft { kept };
    bool scored { false }; // else score and multiplier as they were
    bool submitted { false }; // the score went to the leaderboard, once
    std::vector<std::string> achievements {}; // asked for since the moment
    std::vector<std::string> sounds {}; // played since the moment
    bool left { false }; // the game was left for the menu
    bool ended { false }; // played through: the stopwatch stopped, the record stored
    bool panel { false }; // the game-over panel is up
};

struct Row {
    Moment moment;
    const char* name;
    Then pause, back, mainMenu, tapCell, pauseTwice, background;
};

const std::vector<std::string> click { "click" };
const std::vector<std::string> twoClicks { "click", "click" };
const std::vector<std::string> cleanRound { AchievementIds::spotlessRound };
const std::vector<std::string> cleanGame { AchievementIds::spotlessRound, AchievementIds::spotlessGame };
const Then noTouch { .possible = false };
// The last round's end behind the pause overlay: the score, the awards and
// the record are kept at once; the panel waits.
const Then lastRoundEndPaused { .overlayShown = true,
    .round = 13,
    .secondsLeft = fullTime,
    .submitted = true,
    .achievements = cleanGame,
    .sounds = click,
    .ended = true };
const Then lastRoundPlayedOn {
    .round = 13, .secondsLeft = fullTime, .submitted = true, .achievements = cleanGame, .ended = true, .panel = true
};

// The moments' times: round 1 has run 1.2 s (14 s left) before each, and a
// round's pairs are all found at once.
const Row table[] = {
    { Moment::InPlay, "a round in play",
        // pause
        { .overlayShown = true, .sounds = click },
        // return: the clock restarts with a full second
        { .clockRuns = true, .secondsLeft = 12, .sounds = twoClicks },
        // "Main menu"
        { .sounds = twoClicks, .left = true },
        // a pair tapped
        { .clockRuns = true, .secondsLeft = 15, .scored = true, .sounds = { "click", "click", "correct" } },
        // pause tapped twice: the second tap meets the fading overlay
        { .overlayShown = true, .sounds = click },
        // background: the late tick comes once on return
        { .clockRuns = true, .secondsLeft = 13 } },
    { Moment::BeforeSlideOut, "between the last pair and the slide-out",
        // the next round waits for the player; the round's award does not
        { .overlayShown = true, .achievements = cleanRound, .sounds = click },
        // "Return to game" while the slide-out still runs: the next round
        // begins when it ends, with its own full-time clock
        { .clockRuns = true, .round = 2, .secondsLeft = 13, .achievements = cleanRound, .sounds = twoClicks },
        // "Main menu" while the slide-out still runs: the round keeps its
        // award, and nothing follows on the screen that has been left
        { .achievements = cleanRound, .sounds = twoClicks, .left = true },
        // the leaving grid takes no touch
        { .clockRuns = true, .round = 2, .secondsLeft = fullTime, .achievements = cleanRound },
        { .overlayShown = true, .achievements = cleanRound, .sounds = click },
        { .clockRuns = true, .round = 2, .secondsLeft = fullTime, .achievements = cleanRound } },
    { Moment::SlideOut, "during the slide-out",
        // the round change waits for the player, its award is given
        { .overlayShown = true, .achievements = cleanRound, .sounds = click },
        // it waited behind the overlay and goes on now, awarded once
        { .clockRuns = true, .round = 2, .secondsLeft = 13, .achievements = cleanRound, .sounds = twoClicks },
        // left from behind the overlay: the award stays, the next round
        // never starts
        { .achievements = cleanRound, .sounds = twoClicks, .left = true },
        { .clockRuns = true, .round = 2, .secondsLeft = fullTime, .achievements = cleanRound },
        { .overlayShown = true, .achievements = cleanRound, .sounds = click },
        { .clockRuns = true, .round = 2, .secondsLeft = fullTime, .achievements = cleanRound } },
    { Moment::SlideIn, "during the slide-in",
        // the new round's clock stops at its first second
        { .overlayShown = true, .round = 2, .sounds = click },
        { .clockRuns = true, .round = 2, .secondsLeft = 13, .sounds = twoClicks },
        { .round = 2, .sounds = twoClicks, .left = true },
        // the arriving grid takes no touch until it stands
        { .clockRuns = true, .round = 2, .secondsLeft = 14 },
        // the second tap meets the fading overlay
        { .overlayShown = true, .round = 2, .sounds = click }, { .clockRuns = true, .round = 2, .secondsLeft = 14 } },
    { Moment::LastSlideOut, "the last round's slide-out",
        // the game ends behind the overlay as it would have
        lastRoundEndPaused,
        // back while the slide-out runs: the game ends as it would have
        { .round = 13,
            .secondsLeft = fullTime,
            .submitted = true,
            .achievements = cleanGame,
            .sounds = twoClicks,
            .ended = true,
            .panel = true },
        // left while the slide-out runs: every round was played, so the
        // score, the awards and the record are kept; no panel comes
        { .round = 13, .submitted = true, .achievements = cleanGame, .sounds = twoClicks, .left = true, .ended = true },
        lastRoundPlayedOn, lastRoundEndPaused, lastRoundPlayedOn },
    { Moment::LastSlideOutMoving, "the last round's grid moving out", lastRoundEndPaused,
        // the game ended behind the overlay; the panel comes now, and the
        // score went in once
        { .round = 13,
            .secondsLeft = fullTime,
            .submitted = true,
            .achievements = cleanGame,
            .sounds = twoClicks,
            .ended = true,
            .panel = true },
        // left after the game ended behind the overlay: all of it is kept
        { .round = 13, .submitted = true, .achievements = cleanGame, .sounds = twoClicks, .left = true, .ended = true },
        lastRoundPlayedOn, lastRoundEndPaused, lastRoundPlayedOn },
    { Moment::PanelSlidingIn, "the game-over panel sliding in",
        // the playing interface is fading out under the panel: the pause
        // button, the overlay's buttons and the cells take no touch
        noTouch, noTouch, noTouch, noTouch, noTouch,
        { .round = 13, .secondsLeft = fullTime, .submitted = true, .ended = true, .panel = true } },
    { Moment::OverlayFadingIn, "the overlay fading in",
        // the overlay covers the pause button, and its own buttons wait for
        // the fade to end
        noTouch, noTouch, noTouch, noTouch, noTouch,
        // the fade ends on return, and the clock stays stopped
        { .overlayShown = true } },
    { Moment::OverlayFadingOut, "the overlay fading out",
        // the clock runs again at once, but nothing beneath the overlay
        // takes a touch before it is gone
        noTouch, noTouch, noTouch, noTouch, noTouch,
        // the fade ends on return, and the clock has run on
        { .clockRuns = true, .secondsLeft = 13 } },
};

const Then& cellOf(const Row& row, Action action)
{
    switch (action) {
    case Action::Pause:
        return row.pause;
    case Action::Return:
        return row.back;
    case Action::MainMenu:
        return row.mainMenu;
    case Action::TapCell:
        return row.tapCell;
    case Action::PauseTwice:
        return row.pauseTwice;
    case Action::Background:
        break;
    }
    return row.background;
}

const char* nameOf(Action action)
{
    switch (action) {
    case Action::Pause:
        return "pause";
    case Action::Return:
        return "return";
    case Action::MainMenu:
        return "main menu";
    case Action::TapCell:
        return "a tap on a cell";
    case Action::PauseTwice:
        return "pause tapped twice quickly";
    case Action::Background:
        break;
    }
    return "background then foreground";
}

constexpr Action actions[]
    = { Action::Pause, Action::Return, Action::MainMenu, Action::TapCell, Action::PauseTwice, Action::Background };

// Where the pause button and the overlay's buttons are, in screen points.
constexpr kit::Point pauseButton { 290, 32 };
constexpr kit::Point mainMenuButton { 160, 170 };
constexpr kit::Point returnButton { 160, 370 };

class FlipsideMoments : public FlipsideFixture, public ::testing::WithParamInterface<Way> {
protected:
    // A fresh game for every cell.
    void begin()
    {
        TearDown();
        SetUp();
        presenter = {};
        networkCalls.clear();
        settings().setSoundOn(true);
        if (GetParam() == Way::Harness) {
            usePreset("hard");
            start();
        } else {
            registerAppClasses();
            GameNetworkTestApi::shutdown();
            GameNetworkTestApi::setCallObserver([this](const std::string& call) { networkCalls.push_back(call); });
            ASSERT_TRUE(harness->launch());
            harness->advance(0.1);
            ASSERT_TRUE(harness->tap(harness->buttonTitled("New game")));
            harness->advance(0.6);
            ASSERT_TRUE(harness->tap(harness->buttonTitled("Hard")));
            auto* presented = dynamic_cast<FlipsideViewController*>(menu()->modalViewController());
            ASSERT_NE(presented, nullptr);
            screen = std::dynamic_pointer_cast<FlipsideViewController>(presented->shared_from_this());
        }
        weakScreen = screen;
        record = settings().previousScore();
        // Past the menu's flip; round 1's clock has ticked once.
        harness->advance(1.2);
        ASSERT_EQ(screen->timeStart(), 14);
    }

    MainViewController* menu() const { return BrelvinAppDelegate::shared()->mainViewController().get(); }

    void findAllPairs()
    {
        while (auto pair = findPair()) {
            tap(pair->first);
            tap(pair->second);
        }
        ASSERT_EQ(screen->pairsFound(), 12);
    }

    void reach(Moment moment)
    {
        switch (moment) {
        case Moment::InPlay:
            break;
        case Moment::BeforeSlideOut:
            findAllPairs();
            harness->advance(0.05);
            break;
        case Moment::SlideOut:
            findAllPairs();
            harness->advance(0.4);
            break;
        case Moment::SlideIn:
            findAllPairs();
            harness->advance(0.7);
            break;
        case Moment::LastSlideOut:
        case Moment::LastSlideOutMoving:
        case Moment::PanelSlidingIn:
            screen->setCurrentRound(12);
            screen->displayRound();
            findAllPairs();
            harness->advance(moment == Moment::LastSlideOut ? 0.05 : moment == Moment::LastSlideOutMoving ? 0.4 : 0.7);
            break;
        case Moment::OverlayFadingIn:
            harness->tap(pauseButton);
            harness->advance(0.2);
            break;
        case Moment::OverlayFadingOut:
            harness->tap(pauseButton);
            harness->advance(0.6);
            ASSERT_TRUE(harness->tap(harness->buttonTitled("Return to game")));
            harness->advance(0.2);
            break;
        }
    }

    // What the player sees and can reach: a button takes a touch when its
    // press lands on it.
    struct Seen {
        bool overlayShown;
        bool clockRuns;
        int round;
        int secondsLeft;
        int pairs;
        int score;
        int multiplier;
        size_t sounds;
        int finished;
    };
    Seen look() const
    {
        return { overlayShown(), !stopped(screen->clock()), screen->currentRound(), screen->timeStart(),
            screen->pairsFound(), screen->totalScore(), screen->multiplier(), harness->soundNames().size(),
            presenter.finished };
    }
    bool overlayShown() const
    {
        return screen->lightBox() && !FlipsideTestApi(*screen).isLightboxHidden()
            && screen->lightBox()->alpha() == 1.0f;
    }

    // The two numbers of a pair where they are drawn, or, with no pair left,
    // the middle of the grid.
    void tapPairWhereDrawn()
    {
        kit::Rect grid = screen->gridView()->presentationFrame();
        auto pair = findPair();
        if (!pair) {
            harness->tap({ grid.midX(), grid.midY() });
            return;
        }
        for (kit::Button* b : { pair->first, pair->second }) {
            kit::Rect c = b->frame();
            harness->tap({ grid.x() + c.midX(), grid.y() + c.midY() });
        }
    }

    // Through the menu the screen must be let go once it is dismissed.
    void letGoOfTheScreenIfLeaving()
    {
        if (GetParam() == Way::Menu)
            screen.reset();
    }

    void act(Action action)
    {
        switch (action) {
        case Action::Pause:
            harness->tap(pauseButton);
            harness->advance(16);
            break;
        case Action::Return:
            harness->tap(pauseButton);
            harness->advance(0.51);
            harness->tap(returnButton);
            harness->advance(2.5);
            break;
        case Action::MainMenu:
            harness->tap(pauseButton);
            harness->advance(0.51);
            harness->tap(mainMenuButton);
            everythingStoppedOnLeaving = everythingStopped();
            letGoOfTheScreenIfLeaving();
            harness->advance(16);
            break;
        case Action::TapCell:
            tapPairWhereDrawn();
            harness->advance(1.0);
            break;
        case Action::PauseTwice:
            harness->tap(pauseButton);
            harness->advance(0.1);
            harness->tap(pauseButton);
            harness->advance(16);
            break;
        case Action::Background:
            harness->minimise();
            harness->advance(10);
            harness->restore();
            harness->advance(0.5);
            break;
        }
    }

    // The press of an action that cannot happen now, alone.
    void tryTheButton(Action action)
    {
        switch (action) {
        case Action::Pause:
        case Action::PauseTwice:
            harness->tap(pauseButton);
            break;
        case Action::Return:
            harness->tap(returnButton);
            break;
        case Action::MainMenu:
            harness->tap(mainMenuButton);
            break;
        case Action::TapCell:
            tapPairWhereDrawn();
            break;
        case Action::Background:
            break;
        }
    }

    void checkTakesNoTouch(Action action)
    {
        Seen before = look();
        tryTheButton(action);
        Seen after = look();
        EXPECT_EQ(after.overlayShown, before.overlayShown);
        EXPECT_EQ(after.clockRuns, before.clockRuns);
        EXPECT_EQ(after.round, before.round);
        EXPECT_EQ(after.secondsLeft, before.secondsLeft);
        EXPECT_EQ(after.pairs, before.pairs);
        EXPECT_EQ(after.score, before.score);
        EXPECT_EQ(after.multiplier, before.multiplier);
        EXPECT_EQ(after.sounds, before.sounds) << "no click: the press reached no button";
        EXPECT_EQ(after.finished, before.finished);
        EXPECT_EQ(screen->modalViewController(), nullptr);
    }

    // Every timer of the screen, and the touch circle that one of them moves.
    bool everythingStopped() const
    {
        return stopped(screen->clock()) && stopped(screen->constantTimer()) && stopped(screen->mathPowerTimer())
            && stopped(screen->clearUpTimer()) && stopped(screen->touchCircleTimer())
            && screen->touchCircle()->isHidden();
    }

    std::vector<std::string> soundsSince(size_t from) const
    {
        auto names = harness->soundNames();
        return { names.begin() + static_cast<std::ptrdiff_t>(std::min(from, names.size())), names.end() };
    }
    std::vector<std::string> achievementsSince(size_t from) const
    {
        auto ids = achievements();
        return { ids.begin() + static_cast<std::ptrdiff_t>(std::min(from, ids.size())), ids.end() };
    }

    // Whatever happened, a player can go on from here.
    void goOn(const Then& then)
    {
        if (then.left) {
            if (GetParam() == Way::Menu) {
                EXPECT_NE(harness->buttonTitled("New game"), nullptr);
            }
            return;
        }
        if (overlayShown()) {
            ASSERT_TRUE(harness->tap(harness->buttonTitled("Return to game")));
            harness->advance(0.6);
        }
        if (screen->gameOverView()) {
            int finished = presenter.finished;
            kit::Button* back = harness->buttonTitled("Back to main menu");
            ASSERT_NE(back, nullptr);
            letGoOfTheScreenIfLeaving();
            ASSERT_TRUE(harness->tap(back));
            harness->advance(1.5);
            if (GetParam() == Way::Harness)
                EXPECT_EQ(presenter.finished, finished + 1);
            else
                EXPECT_TRUE(weakScreen.expired());
            return;
        }
        harness->advance(0.4);
        int pairs = screen->pairsFound();
        auto pair = findPair();
        ASSERT_TRUE(pair);
        tap(pair->first);
        tap(pair->second);
        EXPECT_EQ(screen->pairsFound(), pairs + 1) << "the game goes on";
        EXPECT_FALSE(stopped(screen->clock()));
    }

    void check(const Row& row, Action action)
    {
        const Then& then = cellOf(row, action);
        begin();
        reach(row.moment);
        ASSERT_NE(screen, nullptr);

        const size_t sounds = harness->soundNames().size();
        const size_t asked = achievements().size();
        const int vibrations = harness->platform().vibrations();
        const int score = screen->totalScore();
        const int multiplier = screen->multiplier();
        const int secondsLeft = screen->timeStart();

        if (!then.possible) {
            checkTakesNoTouch(action);
            return;
        }
        act(action);

        EXPECT_EQ(soundsSince(sounds), then.sounds);
        EXPECT_EQ(achievementsSince(asked), then.achievements);
        EXPECT_EQ(logCount("Highscore of"), then.submitted ? 1 : 0);
        EXPECT_EQ(count(networkCalls, "postHighScore"), then.submitted ? 1 : 0);
        EXPECT_EQ(settings().previousScore() != record, then.ended) << "the game's record is stored at its end only";
        EXPECT_EQ(harness->platform().vibrations(), vibrations) << "nothing shakes";

        if (then.left) {
            // Nothing of the game runs on the screen that was left, from the
            // press on, though it lives on through the flip.
            EXPECT_TRUE(everythingStoppedOnLeaving);
            if (GetParam() == Way::Harness) {
                EXPECT_EQ(presenter.finished, 1);
                EXPECT_EQ(screen->currentRound(), then.round);
                EXPECT_TRUE(everythingStopped());
            } else {
                EXPECT_EQ(menu()->modalViewController(), nullptr);
                EXPECT_TRUE(weakScreen.expired()) << "the dismissed screen is gone";
            }
            goOn(then);
            return;
        }

        EXPECT_EQ(overlayShown(), then.overlayShown);
        EXPECT_EQ(!stopped(screen->clock()), then.clockRuns);
        EXPECT_EQ(!stopped(screen->constantTimer()), !then.ended) << "the stopwatch runs until the game ends";
        EXPECT_EQ(screen->currentRound(), then.round);
        EXPECT_EQ(screen->timeStart(), then.secondsLeft == kept ? secondsLeft : then.secondsLeft);
        if (then.scored) {
            EXPECT_GT(screen->totalScore(), score);
            EXPECT_EQ(screen->multiplier(), multiplier + 1);
        } else {
            EXPECT_EQ(screen->totalScore(), score);
            EXPECT_EQ(screen->multiplier(), multiplier);
        }
        EXPECT_EQ(screen->gameOverView() != nullptr && screen->gameOverView()->superview(), then.panel);
        // The playing interface, with the overlay in it, is on its way out for
        // the panel only.
        EXPECT_FLOAT_EQ(screen->interfaceView()->alpha(), then.panel ? 0.0f : 1.0f);
        EXPECT_EQ(presenter.finished, 0);
        goOn(then);
    }

    std::weak_ptr<FlipsideViewController> weakScreen;
    std::optional<GameStatistics> record;
    bool everythingStoppedOnLeaving { false };
};

TEST_P(FlipsideMoments, EveryActionAtEveryMoment)
{
    for (const Row& row : table) {
        for (Action action : actions) {
            SCOPED_TRACE(std::string(row.name) + ", " + nameOf(action));
            check(row, action);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, FlipsideMoments, ::testing::Values(Way::Harness, Way::Menu),
    [](const ::testing::TestParamInfo<Way>& info) { return info.param == Way::Harness ? "Headless" : "FromTheMenu"; });

class FlipsideLastPair : public FlipsideFixture { };

// The last pair starts the slide-out, and the grid's frame holds the end of
// the slide at once; the points show over the cell where it is drawn.
TEST_F(FlipsideLastPair, ShowsItsPointsOverItsCellWhileTheGridLeaves)
{
    for (const char* preset : { "hard", "easy" }) {
        SCOPED_TRACE(preset);
        usePreset(preset);
        auto& s = start();
        harness->advance(0.2);
        int pairs = s.gridSize() * s.gridSize() / 2;
        while (s.pairsFound() < pairs - 1) {
            auto pair = findPair();
            ASSERT_TRUE(pair);
            tap(pair->first);
            tap(pair->second);
        }
        auto last = findPair();
        ASSERT_TRUE(last);
        kit::Rect grid = s.gridView()->frame();
        kit::Rect cell = last->second->frame();
        tap(last->first);
        tap(last->second);
        ASSERT_TRUE(FlipsideTestApi(s).isRoundOver());

        kit::Rect circle = s.touchCircle()->frame();
        EXPECT_FLOAT_EQ(circle.x(), grid.x() + cell.x() + 9);
        EXPECT_FLOAT_EQ(circle.y(), grid.y() + cell.y() + 9);
        EXPECT_EQ(s.touchCircleLabel()->text().front(), '+');
        // It stays there, shown, while the grid moves away.
        harness->advance(0.45);
        EXPECT_LT(s.gridView()->presentationFrame().x(), grid.x());
        EXPECT_EQ(s.touchCircle()->frame(), circle);
        EXPECT_FALSE(s.touchCircle()->isHidden());
        dismiss();
    }
}

class FlipsideLeaving : public FlipsideFixture { };

// The pause menu is one way to leave; whichever way the game is left while a
// slide-out runs, the screen lives on through the dismissal's flip, and the
// slide-out's end must find it left: no next round, no panel. What the round
// earned is kept: its award and, after the last round, the score and the
// record, once.
TEST_F(FlipsideLeaving, ASlideOutThatEndsAfterLeavingStartsNothingButKeepsWhatWasEarned)
{
    struct Case {
        int round;
        int roundAfter;
        std::vector<std::string> awards;
        bool submitted;
    };
    const Case cases[] = {
        { 1, 1, { AchievementIds::spotlessRound }, false },
        { 12, 13, { AchievementIds::spotlessRound, AchievementIds::spotlessGame }, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.round);
        // A fresh game and a fresh log for each.
        TearDown();
        SetUp();
        networkCalls.clear();
        usePreset("hard");
        auto& s = start();
        s.setCurrentRound(c.round);
        auto record = settings().previousScore();
        while (auto pair = findPair()) {
            tap(pair->first);
            tap(pair->second);
        }
        harness->advance(0.1);
        s.completelyEndGame(false);
        harness->advance(2);
        EXPECT_EQ(s.currentRound(), c.roundAfter);
        EXPECT_TRUE(stopped(s.clock()));
        EXPECT_TRUE(stopped(s.constantTimer()));
        EXPECT_EQ(achievements(), c.awards);
        EXPECT_EQ(logCount("Highscore of"), c.submitted ? 1 : 0);
        EXPECT_EQ(count(networkCalls, "postHighScore"), c.submitted ? 1 : 0);
        EXPECT_EQ(s.gameOverView(), nullptr);
        EXPECT_FLOAT_EQ(s.interfaceView()->presentation().alpha, 1) << "nothing fades on a screen that was left";
        EXPECT_EQ(settings().previousScore() != record, c.submitted);
        dismiss();
    }
}

}
