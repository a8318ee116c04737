#include "FlipsideFixture.h"

#include "tests/support/ReferencePicture.h"

#include "app/HowToPlayViewController.h"
#include "tests/support/FlipsideTestApi.h"

namespace {

class FlipsidePause : public FlipsideFixture {
protected:
    // The pause button as the player reaches it: a tap on its place in the
    // playing interface, top right.
    void tapPause() { harness->tap(kit::Point { 290, 32 }); }

    // Pauses and waits for the fade to end.
    void pause()
    {
        tapPause();
        harness->advance(0.6);
    }

    kit::Button* overlayButton(const std::string& title) const
    {
        if (!screen->lightBox())
            return nullptr;
        for (const auto& view : screen->lightBox()->subviews()) {
            auto* button = dynamic_cast<kit::Button*>(view.get());
            if (button && button->title() == title)
                return button;
        }
        return nullptr;
    }

    void press(const std::string& title)
    {
        kit::Button* button = overlayButton(title);
        ASSERT_NE(button, nullptr) << title;
        ASSERT_TRUE(harness->tap(button)) << title << " could not be tapped";
    }

    std::vector<kit::Button*> overlayButtons() const
    {
        std::vector<kit::Button*> buttons;
        for (const auto& view : screen->lightBox()->subviews()) {
            if (auto* button = dynamic_cast<kit::Button*>(view.get()))
                buttons.push_back(button);
        }
        return buttons;
    }
};

TEST_F(FlipsidePause, ThePauseButtonFadesInTheOverlayOverThePlayingInterface)
{
    usePreset("hard");
    auto& s = start();
    harness->advance(0.2);
    ASSERT_EQ(s.lightBox(), nullptr);
    tapPause();
    EXPECT_EQ(harness->soundNames(), std::vector<std::string> { "click" });

    auto overlay = s.lightBox();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->superview(), s.interfaceView().get());
    EXPECT_EQ(s.interfaceView()->subviews().back(), overlay) << "above everything the interface holds";
    EXPECT_EQ(overlay->frame(), s.interfaceView()->frame());

    // The flag catches up only once the half-second fade is over.
    EXPECT_TRUE(FlipsideTestApi(s).isLightboxHidden());
    harness->advance(0.25);
    EXPECT_NEAR(overlay->presentation().alpha, 0.5f, 0.01f) << "half way through the half second";
    EXPECT_TRUE(FlipsideTestApi(s).isLightboxHidden());
    harness->advance(0.3);
    EXPECT_FLOAT_EQ(overlay->presentation().alpha, 1.0f);
    EXPECT_FALSE(FlipsideTestApi(s).isLightboxHidden());

    // Backdrop, logo, then the five buttons top to bottom; only the sound
    // button carries a tag.
    const auto& parts = overlay->subviews();
    ASSERT_EQ(parts.size(), 7u);
    EXPECT_EQ(parts[0]->backgroundColor(), kit::Color::black());
    EXPECT_FLOAT_EQ(parts[0]->alpha(), 0.9f);
    auto* logo = dynamic_cast<kit::ImageView*>(parts[1].get());
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->image(), kit::Image::named("ingame_logo.png"));
    EXPECT_EQ(logo->frame(), kit::Rect(60, 80, 200, 60));

    struct Expected {
        const char* title;
        kit::Rect frame;
        const char* image;
        int tag;
    };
    const Expected expected[] = {
        { "Main menu", { 66.5f, 150, 187, 40 }, "mainmenu_buttons.png", 0 },
        { "How to play", { 66.5f, 195, 187, 40 }, "mainmenu_buttons.png", 0 },
        { "Turn sound off", { 66.5f, 240, 187, 40 }, "soundbutton.png", 1 },
        { "Highscores", { 66.5f, 285, 187, 40 }, "mainmenu_buttons.png", 0 },
        { "Return to game", { 66.5f, 350, 187, 40 }, "mainmenu_buttons.png", 0 },
    };
    auto buttons = overlayButtons();
    ASSERT_EQ(buttons.size(), std::size(expected));
    for (size_t i = 0; i < buttons.size(); ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(buttons[i], parts[i + 2].get());
        EXPECT_EQ(buttons[i]->title(), e.title);
        EXPECT_EQ(buttons[i]->frame(), e.frame) << e.title;
        EXPECT_EQ(buttons[i]->backgroundImage(), kit::Image::named(e.image)) << e.title;
        EXPECT_EQ(buttons[i]->tag(), e.tag) << e.title;
        EXPECT_EQ(buttons[i]->titleFont(), kit::Font::boldSystemFont(13)) << e.title;
    }
    EXPECT_EQ(overlay->viewWithTag(1), buttons[2]);
}

TEST_F(FlipsidePause, TheRoundClockStandsStillWhileTheStopwatchRunsOn)
{
    usePreset("hard");
    auto& s = start();
    harness->advance(2.5);
    ASSERT_EQ(s.timeStart(), 13);
    pause();
    EXPECT_TRUE(stopped(s.clock()));
    EXPECT_TRUE(s.clock()->isValid()) << "stopped by its fire date, still scheduled";

    float stopwatch = FlipsideTestApi::constantCount();
    harness->advance(10);
    EXPECT_EQ(s.timeStart(), 13);
    EXPECT_EQ(s.timeLbl()->text(), "13");
    EXPECT_NEAR(FlipsideTestApi::constantCount() - stopwatch, 6.0f, 0.1f);
}

TEST_F(FlipsidePause, ReturnToGameRestartsTheClockWithAFullSecond)
{
    usePreset("hard");
    auto& s = start();
    // Most of a second has run when the pause begins; it is not made up.
    harness->advance(2.9);
    pause();
    harness->advance(3);
    std::shared_ptr<kit::Timer> stoppedClock = s.clock();
    int clicks = soundCount("click");
    press("Return to game");
    EXPECT_EQ(soundCount("click"), clicks + 1);
    EXPECT_NE(s.clock(), stoppedClock);
    EXPECT_DOUBLE_EQ(s.clock()->fireDate(), harness->now() + 1.0);
    harness->advance(0.99);
    EXPECT_EQ(s.timeStart(), 13);
    harness->advance(0.02);
    EXPECT_EQ(s.timeStart(), 12);

    // Faded out, the overlay takes no touches and the grid is in play again.
    harness->advance(0.5);
    EXPECT_TRUE(FlipsideTestApi(s).isLightboxHidden());
    EXPECT_FLOAT_EQ(s.lightBox()->alpha(), 0.0f);
    auto pair = findPair();
    ASSERT_TRUE(pair);
    int found = s.pairsFound();
    tap(pair->first);
    tap(pair->second);
    EXPECT_EQ(s.pairsFound(), found + 1);
}

TEST_F(FlipsidePause, LaterPausesReuseTheOverlay)
{
    usePreset("hard");
    auto& s = start();
    pause();
    auto overlay = s.lightBox();
    press("Return to game");
    harness->advance(0.6);
    pause();
    EXPECT_EQ(s.lightBox(), overlay);
    EXPECT_FALSE(FlipsideTestApi(s).isLightboxHidden());
    EXPECT_FLOAT_EQ(overlay->presentation().alpha, 1.0f);
    EXPECT_EQ(overlayButtons().size(), 5u);
    EXPECT_TRUE(stopped(s.clock()));
}

// Pausing again while the overlay fades out must show it, not leave the
// game playable with its clock stopped.
TEST_F(FlipsidePause, PausingDuringTheFadeOutShowsTheOverlayAgain)
{
    usePreset("hard");
    auto& s = start();
    pause();
    press("Return to game");
    harness->advance(0.2);
    // The fading overlay keeps touches from the pause button beneath it; the
    // action itself must still show the overlay.
    s.showMenu();
    harness->advance(0.6);
    EXPECT_FALSE(FlipsideTestApi(s).isLightboxHidden());
    EXPECT_FLOAT_EQ(s.lightBox()->alpha(), 1.0f);
    EXPECT_TRUE(stopped(s.clock()));
}

TEST_F(FlipsidePause, TheSoundButtonFlipsTheSettingAndItsTitle)
{
    usePreset("hard");
    auto& s = start();
    settings().setSoundOn(true);
    pause();
    kit::Button* sound = overlayButton("Turn sound off");
    ASSERT_NE(sound, nullptr);

    // The click is played before the switch: heard when turning off only.
    int clicks = soundCount("click");
    ASSERT_TRUE(harness->tap(sound));
    EXPECT_FALSE(settings().soundOn());
    EXPECT_EQ(sound->title(), "Turn sound on");
    EXPECT_EQ(soundCount("click"), clicks + 1);

    ASSERT_TRUE(harness->tap(sound));
    EXPECT_TRUE(settings().soundOn());
    EXPECT_EQ(sound->title(), "Turn sound off");
    EXPECT_EQ(soundCount("click"), clicks + 1);
    EXPECT_FALSE(FlipsideTestApi(s).isLightboxHidden()) << "the overlay stays open";

    // An overlay built in a later game reads the setting as it stands.
    ASSERT_TRUE(harness->tap(sound));
    dismiss();
    start();
    pause();
    EXPECT_NE(overlayButton("Turn sound on"), nullptr);
    EXPECT_EQ(overlayButton("Turn sound off"), nullptr);
}

// A press gets the sound device ready for the effect its release usually
// brings, but only while the sound is on: with it switched off no press
// opens the device, and switching it back on brings the fast start back.
TEST_F(FlipsidePause, WithTheSoundSwitchedOffNoPressGetsTheSoundDeviceReady)
{
    usePreset("hard");
    start();
    settings().setSoundOn(true);
    pause();
    const auto& preparations = harness->platform().soundPreparations();

    harness->platform().clearRecords();
    press("Turn sound off");
    EXPECT_EQ(preparations.size(), 1u) << "pressed while the sound was on";

    harness->platform().clearRecords();
    harness->advance(1);
    harness->tap(kit::Point { 160, 400 });
    press("Return to game");
    harness->advance(1);
    tap(cell(0));
    tapPause();
    harness->advance(0.6);
    EXPECT_TRUE(preparations.empty());
    EXPECT_TRUE(harness->soundNames().empty());

    // Its own press comes while the sound is still off.
    press("Turn sound on");
    EXPECT_TRUE(preparations.empty());
    EXPECT_TRUE(settings().soundOn());
    press("Return to game");
    EXPECT_EQ(preparations.size(), 1u);
    EXPECT_EQ(harness->soundNames(), std::vector<std::string> { "click" });
}

TEST_F(FlipsidePause, MainMenuLeavesTheGameWithoutAScore)
{
    usePreset("hard");
    auto& s = start();
    s.setTotalScore(120);
    pause();
    int clicks = soundCount("click");
    press("Main menu");
    EXPECT_EQ(soundCount("click"), clicks + 1);
    EXPECT_EQ(presenter.finished, 1);
    EXPECT_EQ(presenter.last, &s);
    EXPECT_EQ(count(networkCalls, "postHighScore"), 0);
    EXPECT_EQ(logIndex("Highscore of"), -1);
    EXPECT_TRUE(stopped(s.clock()));
    EXPECT_TRUE(stopped(s.constantTimer()));
    // The overlay stays on the screen that is going away.
    EXPECT_EQ(s.lightBox()->superview(), s.interfaceView().get());

    // A new game's first pause shows its own overlay.
    dismiss();
    auto& next = start();
    EXPECT_TRUE(FlipsideTestApi(next).isLightboxHidden());
    pause();
    ASSERT_NE(next.lightBox(), nullptr);
    EXPECT_FALSE(FlipsideTestApi(next).isLightboxHidden());
    EXPECT_FLOAT_EQ(next.lightBox()->alpha(), 1.0f);
}

TEST_F(FlipsidePause, HowToPlayOpensOverThePausedGameAndClosesBackToIt)
{
    usePreset("hard");
    auto& s = start();
    harness->advance(1.5);
    pause();
    int before = s.timeStart();
    auto sounds = harness->soundNames();
    press("How to play");
    EXPECT_EQ(harness->soundNames(), sounds) << "no click for how to play";
    auto* howTo = dynamic_cast<HowToPlayViewController*>(s.modalViewController());
    ASSERT_NE(howTo, nullptr);
    EXPECT_EQ(howTo->delegate(), &s);
    EXPECT_EQ(howTo->modalTransitionStyle(), kit::ModalTransitionStyle::FlipHorizontal);
    harness->advance(kit::ViewController::flipDuration() + 0.1);
    EXPECT_TRUE(howTo->view()->window());
    EXPECT_TRUE(looksAsDrawn(*harness, "howtoplay"));

    kit::Button* done = harness->buttonTitled("Done");
    ASSERT_NE(done, nullptr);
    ASSERT_TRUE(harness->tap(done));
    harness->advance(kit::ViewController::flipDuration() + 0.1);
    EXPECT_EQ(s.modalViewController(), nullptr);
    EXPECT_EQ(presenter.finished, 0) << "the play screen stays";
    EXPECT_TRUE(s.view()->window());
    EXPECT_FALSE(FlipsideTestApi(s).isLightboxHidden());
    EXPECT_NE(harness->buttonTitled("Return to game"), nullptr);
    EXPECT_EQ(s.timeStart(), before);
    EXPECT_TRUE(stopped(s.clock()));
}

TEST_F(FlipsidePause, HighscoresOpensTheDashboardAndStaysPaused)
{
    usePreset("hard");
    auto& s = start();
    pause();
    int clicks = soundCount("click");
    press("Highscores");
    EXPECT_EQ(soundCount("click"), clicks + 1);
    EXPECT_EQ(count(networkCalls, "presentDashboard"), 1);
    EXPECT_FALSE(FlipsideTestApi(s).isLightboxHidden());
    EXPECT_TRUE(stopped(s.clock()));
}

TEST_F(FlipsidePause, MathPowerRunsOutDuringAPause)
{
    usePreset("hard");
    auto& s = start();
    cell(12)->setTitle("MP");
    tap(cell(12));
    ASSERT_TRUE(FlipsideTestApi::mathPower());
    pause();
    harness->advance(10.5);
    EXPECT_FALSE(FlipsideTestApi::mathPower());
    EXPECT_EQ(s.mathTimeLeft(), 0);
    EXPECT_EQ(s.timeStart(), 15) << "the round clock stood still all along";
}

TEST_F(FlipsidePause, TheOpenOverlaySnapshot)
{
    kit::Random::seed(4);
    usePreset("intermediate");
    start();
    harness->advance(0.3);
    pause();
    EXPECT_TRUE(looksAsDrawn(*harness, "flipside_paused"));
}

}
