#pragma once

#include "FlipsideViewControllerDelegate.h"
#include "GameOverStats.h"
#include "GameRules.h"
#include "HowToPlayViewControllerDelegate.h"
#include "PowerUpKind.h"
#include "kit/Color.h"
#include "kit/ViewController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
class Timer;
class View;
}
class ApplicationStorage;
struct FlipsideSharedState;
class BrelvinAppDelegate;
class GameSettings;
class GraphView;

// One pick of the current pair: the cell's tag, its number and the stopwatch
// reading when it was tapped.
struct PickEntry {
    int32_t tag { 0 };
    int32_t value { 0 };
    float pressedTime { 0 };
};

// The play screen: the whole state of one game, from its set-up through the
// rounds to the game-over panel. One per game; the menu presents it and is
// its delegate. Its operations are spread over the Flipside*.cpp sources by
// concern.
class FlipsideViewController : public kit::ViewController, public HowToPlayViewControllerDelegate {
public:
    explicit FlipsideViewController(std::string interfaceName);
    ~FlipsideViewController() override;

    // Side and pitch of a grid cell, in points.
    static constexpr int32_t boxSize = 58;
    static constexpr int32_t boxSpacing = 2;
    // Titles of numbers put in play while Math Power is on.
    static constexpr kit::Color mathPowerTitleColour()
    {
        return kit::Color::rgba(160.0f / 255.0f, 203.0f / 255.0f, 230.0f / 255.0f, 1);
    }

    // Interface description and the action table.
    bool setOutlet(std::string_view name, const std::shared_ptr<kit::Object>& value) override;
    kit::Action actionNamed(std::string_view name) override;

    // Set-up, stopwatch, teardown.
    void viewDidLoad() override;
    void viewDidUnload() override;
    void didReceiveMemoryWarning() override;
    void detectionTimer();
    void done(kit::Object* sender);

    // Rounds and transitions.
    void newGame();
    void endGame();
    void switchGames();
    void unloadGrid();
    void completelyEndGame(bool finished);
    void displayRound();

    // Grid and task line.
    void createGridView();
    void sizeGridView();
    void drawGrid(int32_t n);
    std::vector<int32_t> returnPairs(int32_t target, int32_t pairs);
    std::vector<int32_t> returnNumber(int32_t target, int32_t amount);
    template<typename T> std::vector<T>& shuffle(std::vector<T>& list);
    void createTaskLabel();
    void parseTaskLabel();
    void giveAllActions();
    void removeAllActions();

    // Picking and judging pairs, score and multiplier.
    void buttonPressed(kit::Button* sender);
    bool checkArrayFor(int32_t tag) const;
    void clearSelected();
    void checkButtons();
    void disableAllButtons();
    int32_t scoreCalc(int32_t base) const;
    void incrementScore(int32_t points);
    void decrementScore(int32_t points);
    void displayScore();
    void parseMultiplier();

    // Round clock and dial.
    void countDown();
    void decrementTime();
    void adjustTime(int32_t seconds);
    void parseTime();
    void clearCircle();

    // Power-ups.
    void populatePowerUps();
    void rePopPowerups();
    int32_t choosePowerUp();
    kit::Button* selectInactiveButton();
    void addPowerUp(kit::Button* button);
    void turnOffPowerUp(kit::Button* button);
    void powerUpPressed(kit::Button* sender);
    void switchOffMathPower();

    // Touch feedback circle.
    void drawTouchCircle();
    void touchCircleAnimateWithX(float x, float y, std::optional<std::string> text);
    void moveTouchCircle();

    // Game over: builds the panel, requests the difficulty's achievement and
    // stores the game's record.
    void drawGameOverView();

    // Pause overlay.
    void showMenu();
    void pauseGame();
    void unpauseGame();
    void toggleLightbox();
    void drawLightBox();
    void mainMenu();
    void toggleSound();
    void openGameNetwork();
    void showHowTo();
    void howToPlayViewControllerDidFinish(HowToPlayViewController* controller) override;

    // Accessors.
    FlipsideViewControllerDelegate* delegate() const { return m_delegate; }
    void setDelegate(FlipsideViewControllerDelegate* delegate) { m_delegate = delegate; }
    BrelvinAppDelegate* mainDelegate() const { return m_mainDelegate; }
    void setMainDelegate(BrelvinAppDelegate* delegate) { m_mainDelegate = delegate; }
    ApplicationStorage* applicationStorage() const { return m_applicationStorage; }
    void setApplicationStorage(ApplicationStorage* storage) { m_applicationStorage = storage; }
    const std::shared_ptr<GraphView>& circle() const { return m_circle; }
    void setCircle(std::shared_ptr<GraphView> circle) { m_circle = std::move(circle); }
    const std::shared_ptr<kit::View>& circleHolder() const { return m_circleHolder; }
    void setCircleHolder(std::shared_ptr<kit::View> holder) { m_circleHolder = std::move(holder); }
    const std::shared_ptr<kit::Label>& scoreLbl() const { return m_scoreLbl; }
    void setScoreLbl(std::shared_ptr<kit::Label> label) { m_scoreLbl = std::move(label); }
    const std::shared_ptr<kit::Label>& roundLbl() const { return m_roundLbl; }
    void setRoundLbl(std::shared_ptr<kit::Label> label) { m_roundLbl = std::move(label); }
    const std::shared_ptr<kit::Label>& timeLbl() const { return m_timeLbl; }
    void setTimeLbl(std::shared_ptr<kit::Label> label) { m_timeLbl = std::move(label); }
    const std::shared_ptr<kit::Label>& numberOneLbl() const { return m_numberOneLbl; }
    void setNumberOneLbl(std::shared_ptr<kit::Label> label) { m_numberOneLbl = std::move(label); }
    const std::shared_ptr<kit::Label>& numberTwoLbl() const { return m_numberTwoLbl; }
    void setNumberTwoLbl(std::shared_ptr<kit::Label> label) { m_numberTwoLbl = std::move(label); }
    const std::shared_ptr<kit::Label>& mathTypeLbl() const { return m_mathTypeLbl; }
    void setMathTypeLbl(std::shared_ptr<kit::Label> label) { m_mathTypeLbl = std::move(label); }
    const std::shared_ptr<kit::Label>& equalsLbl() const { return m_equalsLbl; }
    void setEqualsLbl(std::shared_ptr<kit::Label> label) { m_equalsLbl = std::move(label); }
    const std::shared_ptr<kit::Label>& multiplierLbl() const { return m_multiplierLbl; }
    void setMultiplierLbl(std::shared_ptr<kit::Label> label) { m_multiplierLbl = std::move(label); }
    const std::shared_ptr<kit::ImageView>& numberOne() const { return m_numberOne; }
    void setNumberOne(std::shared_ptr<kit::ImageView> view) { m_numberOne = std::move(view); }
    const std::shared_ptr<kit::ImageView>& numberTwo() const { return m_numberTwo; }
    void setNumberTwo(std::shared_ptr<kit::ImageView> view) { m_numberTwo = std::move(view); }
    const std::shared_ptr<kit::View>& gridView() const { return m_gridView; }
    void setGridView(std::shared_ptr<kit::View> view) { m_gridView = std::move(view); }
    const std::shared_ptr<kit::View>& lightBox() const { return m_lightBox; }
    void setLightBox(std::shared_ptr<kit::View> view) { m_lightBox = std::move(view); }
    const std::shared_ptr<kit::View>& gameOverView() const { return m_gameOverView; }
    void setGameOverView(std::shared_ptr<kit::View> view) { m_gameOverView = std::move(view); }
    const std::shared_ptr<kit::View>& interfaceView() const { return m_interfaceView; }
    void setInterfaceView(std::shared_ptr<kit::View> view) { m_interfaceView = std::move(view); }
    const std::vector<PickEntry>& selectedButtons() const { return m_selectedButtons; }
    void setSelectedButtons(std::vector<PickEntry> picks) { m_selectedButtons = std::move(picks); }
    const std::vector<PowerUpKind>& powerUps() const { return m_powerUps; }
    void setPowerUps(std::vector<PowerUpKind> kinds) { m_powerUps = std::move(kinds); }
    const std::vector<OnScreenPowerUp>& onScreenPowerUps() const { return m_onScreenPowerUps; }
    void setOnScreenPowerUps(std::vector<OnScreenPowerUp> live) { m_onScreenPowerUps = std::move(live); }
    const std::shared_ptr<kit::Timer>& clock() const { return m_clock; }
    void setClock(std::shared_ptr<kit::Timer> timer) { m_clock = std::move(timer); }
    const std::shared_ptr<kit::Timer>& clearUpTimer() const { return m_clearUpTimer; }
    void setClearUpTimer(std::shared_ptr<kit::Timer> timer) { m_clearUpTimer = std::move(timer); }
    const std::shared_ptr<kit::Timer>& mathPowerTimer() const { return m_mathPowerTimer; }
    void setMathPowerTimer(std::shared_ptr<kit::Timer> timer) { m_mathPowerTimer = std::move(timer); }
    const std::shared_ptr<kit::Timer>& constantTimer() const { return m_constantTimer; }
    void setConstantTimer(std::shared_ptr<kit::Timer> timer) { m_constantTimer = std::move(timer); }
    const std::shared_ptr<kit::View>& touchCircle() const { return m_touchCircle; }
    void setTouchCircle(std::shared_ptr<kit::View> view) { m_touchCircle = std::move(view); }
    const std::shared_ptr<kit::ImageView>& touchCircleImage() const { return m_touchCircleImage; }
    void setTouchCircleImage(std::shared_ptr<kit::ImageView> view) { m_touchCircleImage = std::move(view); }
    const std::shared_ptr<kit::Timer>& touchCircleTimer() const { return m_touchCircleTimer; }
    void setTouchCircleTimer(std::shared_ptr<kit::Timer> timer) { m_touchCircleTimer = std::move(timer); }
    const std::shared_ptr<kit::Label>& touchCircleLabel() const { return m_touchCircleLabel; }
    void setTouchCircleLabel(std::shared_ptr<kit::Label> label) { m_touchCircleLabel = std::move(label); }
    int32_t total() const { return m_total; }
    void setTotal(int32_t total) { m_total = total; }
    int32_t pairsFound() const { return m_pairsFound; }
    void setPairsFound(int32_t pairs) { m_pairsFound = pairs; }
    int32_t gridSize() const { return m_gridSize; }
    void setGridSize(int32_t size) { m_gridSize = size; }
    int32_t currentRound() const { return m_currentRound; }
    void setCurrentRound(int32_t round) { m_currentRound = round; }
    int32_t multiplier() const { return m_multiplier; }
    void setMultiplier(int32_t multiplier) { m_multiplier = multiplier; }
    int32_t timeStart() const { return m_timeStart; }
    void setTimeStart(int32_t seconds) { m_timeStart = seconds; }
    int32_t maxTime() const { return m_maxTime; }
    void setMaxTime(int32_t seconds) { m_maxTime = seconds; }
    int32_t mathTimeLeft() const { return m_mathTimeLeft; }
    void setMathTimeLeft(int32_t seconds) { m_mathTimeLeft = seconds; }
    int32_t noRounds() const { return m_noRounds; }
    void setNoRounds(int32_t rounds) { m_noRounds = rounds; }
    int32_t totalScore() const { return m_totalScore; }
    void setTotalScore(int32_t score) { m_totalScore = score; }

private:
    friend class FlipsideTestApi;

    static FlipsideSharedState& sharedState();
    static kit::Button* lastClicked();
    static void setLastClicked(kit::Button* button);
    GameSettings* settings() const;
    // The grid's cells, as FlipsideCells finds them in the playing interface.
    int32_t cellCount() const;
    kit::Button* cellAt(int32_t k) const;
    kit::Button* cellWithTag(int32_t tag) const;
    std::shared_ptr<kit::Timer> scheduleTimer(double interval, bool repeats, void (FlipsideViewController::*tick)());
    static void stopTimer(const std::shared_ptr<kit::Timer>& timer);
    void showPickedLook(kit::Button* cell);
    void putBackInPlay(kit::Button* cell);
    void touchFeedbackOn(kit::Button* cell, std::optional<std::string> text);
    void roundDidSlideOut();
    // What the round that ended earned, once, paused or not: the clean-round
    // award and, when it was the last, the game's end with its score, awards
    // and record.
    void keepRoundEnd(bool playedThrough);
    // The next round or the game-over panel, at the slide-out's end or, when
    // it was held back, on "Return to game".
    void goOnAfterRound(bool heldBack);
    void fadeOutPlayingInterface();
    // The game's figures compared with the stored record, the difficulty's
    // achievement requested and the new record stored.
    GameOverStats::Summary keepGameRecord();
    void buildGameOverView(const GameOverStats::Summary& summary);
    void slideInGameOverView();
    void placePowerUp();
    void expirePowerUps();
    void startMathPower();
    void hintSearch();

    FlipsideViewControllerDelegate* m_delegate { nullptr };
    BrelvinAppDelegate* m_mainDelegate { nullptr };
    ApplicationStorage* m_applicationStorage { nullptr };
    std::shared_ptr<GraphView> m_circle;
    std::shared_ptr<kit::View> m_circleHolder;
    std::shared_ptr<kit::Label> m_scoreLbl;
    std::shared_ptr<kit::Label> m_roundLbl;
    std::shared_ptr<kit::Label> m_timeLbl;
    std::shared_ptr<kit::Label> m_numberOneLbl;
    std::shared_ptr<kit::Label> m_numberTwoLbl;
    std::shared_ptr<kit::Label> m_mathTypeLbl;
    std::shared_ptr<kit::Label> m_equalsLbl;
    std::shared_ptr<kit::Label> m_multiplierLbl;
    std::shared_ptr<kit::ImageView> m_numberOne;
    std::shared_ptr<kit::ImageView> m_numberTwo;
    std::shared_ptr<kit::View> m_gridView;
    std::shared_ptr<kit::View> m_lightBox;
    std::shared_ptr<kit::View> m_gameOverView;
    std::shared_ptr<kit::View> m_interfaceView;
    std::vector<PickEntry> m_selectedButtons;
    std::vector<PowerUpKind> m_powerUps;
    std::vector<OnScreenPowerUp> m_onScreenPowerUps;
    std::shared_ptr<kit::Timer> m_clock;
    std::shared_ptr<kit::Timer> m_clearUpTimer;
    std::shared_ptr<kit::Timer> m_mathPowerTimer;
    std::shared_ptr<kit::Timer> m_constantTimer;
    std::shared_ptr<kit::View> m_touchCircle;
    std::shared_ptr<kit::ImageView> m_touchCircleImage;
    std::shared_ptr<kit::Timer> m_touchCircleTimer;
    std::shared_ptr<kit::Label> m_touchCircleLabel;
    int32_t m_total { 0 };
    int32_t m_pairsFound { 0 };
    int32_t m_gridSize { 0 };
    int32_t m_currentRound { 0 };
    int32_t m_multiplier { 0 };
    int32_t m_timeStart { 0 };
    int32_t m_maxTime { 0 };
    int32_t m_mathTimeLeft { 0 };
    int32_t m_noRounds { 0 };
    int32_t m_totalScore { 0 };
    bool m_lightboxHidden { true };
    // No round is in play before the first starts, so an early end request
    // (a set-up clock at 0) does nothing.
    bool m_roundOver { true };
    // From the pause button to "Return to game": no round clock runs and no
    // round begins.
    bool m_paused { false };
    // A slide-out ended while paused; the next round or the panel comes on
    // "Return to game".
    bool m_roundEndWaiting { false };
    // From the start of a round's slide-out until what the round earned has
    // been kept.
    bool m_roundEndToKeep { false };
    // The finished game's figures, from its end until its panel is built.
    std::optional<GameOverStats::Summary> m_gameSummary;
    // Left through "Main menu": nothing of this game runs again, although
    // the screen lives on through the dismissal's flip.
    bool m_left { false };
    // Just beneath the pause overlay, from the pause until the overlay has
    // faded out: the playing interface takes no touches while the overlay
    // shows at any alpha.
    std::shared_ptr<kit::View> m_touchShield;
};

template<typename T> std::vector<T>& FlipsideViewController::shuffle(std::vector<T>& list)
{
    return GameRules::shuffle(list);
}
