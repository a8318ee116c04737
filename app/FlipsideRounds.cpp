#include "FlipsideViewController.h"

#include "AchievementIds.h"
#include "BrelvinAppDelegate.h"
#include "FlipsideSharedState.h"
#include "GameRules.h"
#include "GameSettings.h"
#include "kit/Animation.h"
#include "kit/Image.h"
#include "kit/Label.h"
#include "kit/Timer.h"
#include "kit/View.h"

void FlipsideViewController::newGame()
{
    int32_t steps = settings()->steps();
    parseMultiplier();
    rePopPowerups();
    m_total = GameRules::drawTarget(steps);
    m_pairsFound = 0;
    m_selectedButtons.clear();
    m_timeStart = m_maxTime;
    m_currentRound = GameRules::saturatingAdd(m_currentRound, 1);
    m_onScreenPowerUps.clear();
    sharedState().highestTime = settings()->totalTime();

    if (m_currentRound > m_noRounds) {
        // Played through: the last grid stays where its slide-out left it.
        completelyEndGame(true);
        return;
    }

    m_roundOver = false;
    unloadGrid();
    displayRound();
    drawGrid(m_gridSize);
    countDown();
    parseTaskLabel();
}

void FlipsideViewController::endGame()
{
    if (m_roundOver)
        return;
    m_roundOver = true;
    disableAllButtons();
    switchGames();
}

void FlipsideViewController::switchGames()
{
    bool allFound = m_pairsFound == GameRules::pairsPerRound(m_gridSize, settings()->noNos());
    if (!allFound && m_timeStart > 0)
        return;
    if (!m_gridView)
        return;

    // From here the round has ended: what it earned is kept, whatever the
    // player presses next.
    m_roundEndToKeep = true;
    std::weak_ptr<kit::Object> weak = weakSelf();
    kit::View* grid = m_gridView.get();
    kit::animate(
        0.3, 0.3, {},
        [grid] {
            grid->setAlpha(0);
            grid->setTransform(grid->transform().translatedBy(-grid->bounds().width(), 0));
        },
        [weak](bool) {
            if (auto self = weak.lock())
                static_cast<FlipsideViewController*>(self.get())->roundDidSlideOut();
        });
}

void FlipsideViewController::roundDidSlideOut()
{
    // Alive is not enough: a screen the player has left lives on for its
    // flip, and kept what the round earned when it was left.
    if (m_left)
        return;
    if (m_paused) {
        // What the round earned is kept now; the next round or the panel
        // waits for "Return to game".
        keepRoundEnd(GameRules::saturatingAdd(m_currentRound, 1) > m_noRounds);
        m_roundEndWaiting = true;
        return;
    }
    goOnAfterRound(false);
}

void FlipsideViewController::keepRoundEnd(bool playedThrough)
{
    if (!m_roundEndToKeep)
        return;
    m_roundEndToKeep = false;
    // After the last round the game ends: the timers stop and the score goes in.
    if (playedThrough)
        newGame();
    if (sharedState().incorrectPairs == 0 && m_mainDelegate)
        m_mainDelegate->getAchievement(AchievementIds::spotlessRound);
    if (!playedThrough)
        return;
    if (sharedState().incorrectPairs == 0 && m_mainDelegate)
        m_mainDelegate->getAchievement(AchievementIds::spotlessGame);
    // A play screen builds its panel at most once, and its figures with it.
    if (!m_gameOverView)
        m_gameSummary = keepGameRecord();
}

void FlipsideViewController::goOnAfterRound(bool heldBack)
{
    bool playedThrough = GameRules::saturatingAdd(m_currentRound, 1) > m_noRounds;
    if (!playedThrough)
        newGame();
    keepRoundEnd(playedThrough);

    if (m_currentRound > m_noRounds) {
        // A game that ended behind the pause overlay fades out only now.
        if (heldBack)
            fadeOutPlayingInterface();
        if (!m_gameOverView && m_gameSummary)
            buildGameOverView(*m_gameSummary);
        slideInGameOverView();
        return;
    }

    if (!m_gridView || !m_interfaceView)
        return;
    // The next grid waits just beyond the right edge. Its transform starts
    // afresh each round, so a long game's offsets never grow.
    kit::View* grid = m_gridView.get();
    kit::Rect frame = grid->frame();
    grid->setTransform(kit::AffineTransform::identity());
    grid->setFrame(kit::Rect(m_interfaceView->frame().width(), frame.y(), frame.width(), frame.height()));
    grid->setAlpha(0);
    float d = 0.5f * m_interfaceView->frame().width() - 0.5f * grid->frame().width() - grid->frame().x();
    kit::animate(0.3, 0, {}, [grid, d] {
        grid->setAlpha(1);
        grid->setTransform(grid->transform().translatedBy(d, 0));
    });
}

void FlipsideViewController::fadeOutPlayingInterface()
{
    if (!m_interfaceView)
        return;
    kit::View* playing = m_interfaceView.get();
    kit::animate(0.5, 0.3, {}, [playing] { playing->setAlpha(0); });
}

void FlipsideViewController::slideInGameOverView()
{
    if (!m_gameOverView)
        return;
    kit::View* panel = m_gameOverView.get();
    float width = view()->frame().width();
    kit::animate(
        0.3, 0, {},
        [panel, width] {
            panel->setAlpha(1);
            panel->setTransform(panel->transform().translatedBy(-width, 0));
        },
        [panel = std::weak_ptr<kit::View>(m_gameOverView)](bool) {
            auto shown = panel.lock();
            if (!shown)
                return;
            kit::View* background = shown->viewWithTag(1);
            if (!background)
                return;
            kit::animate(1.0, 0.5, {}, [background] { background->setAlpha(1); });
        });
}

void FlipsideViewController::unloadGrid()
{
    if (!m_gridView)
        return;
    auto cells = m_gridView->subviews();
    for (const auto& cell : cells)
        cell->removeFromSuperview();
}

void FlipsideViewController::completelyEndGame(bool finished)
{
    if (!finished) {
        m_left = true;
        // A round whose slide-out has begun ends as it would have, with its
        // awards and, after the last round, the score and the record; only
        // what it would start is dropped.
        keepRoundEnd(GameRules::saturatingAdd(m_currentRound, 1) > m_noRounds);
    }
    sharedState().mathPower = false;
    stopTimer(m_mathPowerTimer);
    stopTimer(m_clock);
    stopTimer(m_constantTimer);

    if (finished) {
        const auto& code = settings()->highscoreCode();
        // "Unending" has the empty text and submits nothing; with no
        // leaderboard at all there is nothing to submit to either.
        if (code && !code->empty() && m_mainDelegate)
            m_mainDelegate->saveHighScore(m_totalScore);
        // Behind the pause overlay the fade waits for "Return to game"; on
        // leaving it is dropped.
        if (!m_paused && !m_left)
            fadeOutPlayingInterface();
        return;
    }

    // Leaving means leaving: no waiting round end, no task-line clear-up and
    // no touch circle run on behind the dismissal.
    m_roundEndWaiting = false;
    stopTimer(m_clearUpTimer);
    stopTimer(m_touchCircleTimer);
    if (m_touchCircle)
        m_touchCircle->setHidden(true);
    if (m_delegate)
        m_delegate->flipsideViewControllerDidFinish(this);
    if (m_gameOverView) {
        auto parts = m_gameOverView->subviews();
        for (const auto& part : parts)
            part->removeFromSuperview();
        m_gameOverView->removeFromSuperview();
        // The panel's pictures go now: the flip's first frame decodes the
        // play screen's background, which the panel covered, and the two
        // are not held at once.
        kit::Image::screenTakenAway();
    }
}

void FlipsideViewController::displayRound()
{
    if (m_roundLbl)
        m_roundLbl->setText(GameRules::roundLabelText(m_currentRound, m_noRounds));
}
