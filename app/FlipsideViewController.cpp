#include "FlipsideViewController.h"

#include "ApplicationStorage.h"
#include "BrelvinAppDelegate.h"
#include "FlipsideSharedState.h"
#include "GameRules.h"
#include "GraphView.h"
#include "kit/ActionTable.h"
#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/OutletTable.h"
#include "kit/Timer.h"
#include "kit/View.h"

namespace {

using Screen = FlipsideViewController;

// The screen's one action table: the interface description, the grid's
// cells and the game-over panel all connect through it by name.
constexpr kit::NamedAction<Screen> actionTable[] = {
    kit::action<&Screen::done>("done"),
    kit::action<&Screen::showMenu>("showMenu"),
    kit::action<&Screen::buttonPressed>("buttonPressed"),
    kit::action<&Screen::powerUpPressed>("powerUpPressed"),
    kit::action<&Screen::mainMenu>("mainMenu"),
    kit::action<&Screen::openGameNetwork>("openGameNetwork"),
    kit::action<&Screen::showHowTo>("showHowTo"),
    kit::action<&Screen::toggleSound>("toggleSound"),
    kit::action<&Screen::unpauseGame>("unpauseGame"),
};

}

FlipsideViewController::FlipsideViewController(std::string interfaceName)
    : kit::ViewController(std::move(interfaceName))
{
}

FlipsideViewController::~FlipsideViewController()
{
    // Timers hold the screen weakly and never fire into it once it is gone;
    // invalidating them lets the run loop drop them at once.
    for (auto* timer : { &m_clock, &m_mathPowerTimer, &m_clearUpTimer, &m_constantTimer, &m_touchCircleTimer }) {
        if (*timer)
            (*timer)->invalidate();
    }
    m_circle.reset();
    m_circleHolder.reset();
    m_scoreLbl.reset();
    m_roundLbl.reset();
    m_timeLbl.reset();
    m_multiplierLbl.reset();
    m_numberOne.reset();
    m_numberTwo.reset();
    m_lightBox.reset();
    m_gridView.reset();
    m_gameOverView.reset();
    m_interfaceView.reset();
    m_numberOneLbl.reset();
    m_numberTwoLbl.reset();
    m_mathTypeLbl.reset();
    m_equalsLbl.reset();
    m_selectedButtons.clear();
    m_powerUps.clear();
    m_onScreenPowerUps.clear();
    m_clock.reset();
    m_mathPowerTimer.reset();
    m_clearUpTimer.reset();
    m_constantTimer.reset();
    m_touchCircle.reset();
    m_touchCircleImage.reset();
    m_touchCircleTimer.reset();
    m_touchCircleLabel.reset();
}

FlipsideSharedState& FlipsideViewController::sharedState()
{
    static FlipsideSharedState state;
    return state;
}

kit::Button* FlipsideViewController::lastClicked() { return sharedState().lastClicked.lock().get(); }

void FlipsideViewController::setLastClicked(kit::Button* button)
{
    if (!button) {
        sharedState().lastClicked.reset();
        return;
    }
    sharedState().lastClicked = std::static_pointer_cast<kit::Button>(button->sharedFromThis());
}

bool FlipsideViewController::setOutlet(std::string_view name, const std::shared_ptr<kit::Object>& value)
{
    static constexpr kit::NamedOutlet<FlipsideViewController> outlets[] = {
        kit::outlet<&FlipsideViewController::m_interfaceView>("interfaceView"),
        kit::outlet<&FlipsideViewController::m_scoreLbl>("scoreLbl"),
        kit::outlet<&FlipsideViewController::m_roundLbl>("roundLbl"),
        kit::outlet<&FlipsideViewController::m_timeLbl>("timeLbl"),
        kit::outlet<&FlipsideViewController::m_multiplierLbl>("multiplierLbl"),
        kit::outlet<&FlipsideViewController::m_numberOneLbl>("numberOneLbl"),
        kit::outlet<&FlipsideViewController::m_numberTwoLbl>("numberTwoLbl"),
        kit::outlet<&FlipsideViewController::m_mathTypeLbl>("mathTypeLbl"),
        kit::outlet<&FlipsideViewController::m_equalsLbl>("equalsLbl"),
        kit::outlet<&FlipsideViewController::m_numberOne>("numberOne"),
        kit::outlet<&FlipsideViewController::m_numberTwo>("numberTwo"),
    };
    if (auto connected = kit::connectOutlet(outlets, *this, name, value))
        return *connected;
    return kit::ViewController::setOutlet(name, value);
}

kit::Action FlipsideViewController::actionNamed(std::string_view name)
{
    // Held for the whole action: leaving the game dismisses the screen.
    if (auto action = kit::actionFrom(actionTable, *this, name))
        return action;
    return kit::ViewController::actionNamed(name);
}

std::shared_ptr<kit::Timer> FlipsideViewController::scheduleTimer(
    double interval, bool repeats, void (FlipsideViewController::*tick)())
{
    std::weak_ptr<kit::Object> weak = weakSelf();
    return kit::Timer::scheduled(interval, repeats, weak, [weak, tick] {
        auto self = weak.lock();
        if (self)
            (static_cast<FlipsideViewController*>(self.get())->*tick)();
    });
}

void FlipsideViewController::stopTimer(const std::shared_ptr<kit::Timer>& timer)
{
    if (timer)
        timer->setFireDate(kit::Timer::distantFuture());
}

GameSettings* FlipsideViewController::settings() const
{
    ApplicationStorage* storage = m_applicationStorage ? m_applicationStorage : ApplicationStorage::sharedStorage();
    return storage->gameSettings();
}

void FlipsideViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    m_mainDelegate = BrelvinAppDelegate::shared();
    m_applicationStorage = ApplicationStorage::sharedStorage();
    m_selectedButtons = {};
    m_powerUps = {};
    m_onScreenPowerUps = {};
    m_multiplier = GameRules::startingMultiplier;
    m_currentRound = 0;
    m_gridSize = settings()->gridSize();
    m_maxTime = settings()->totalTime();
    m_noRounds = settings()->noRounds();
    m_timeStart = m_maxTime;
    m_mathTimeLeft = 0;
    sharedState().highestTime = settings()->totalTime();
    sharedState().correctPairs = 0;
    sharedState().incorrectPairs = 0;
    sharedState().fastestPair = 0;
    sharedState().constantCount = 0;
    m_constantTimer = scheduleTimer(GameRules::stopwatchInterval, true, &FlipsideViewController::detectionTimer);
    m_onScreenPowerUps.clear();
    populatePowerUps();
    parseTime();
    createGridView();
    sizeGridView();
    createTaskLabel();
    drawTouchCircle();
    newGame();
}

void FlipsideViewController::viewDidUnload() { }

void FlipsideViewController::didReceiveMemoryWarning() { kit::ViewController::didReceiveMemoryWarning(); }

// Sixty times a second for the whole game: one addition, nothing allocated.
void FlipsideViewController::detectionTimer()
{
    sharedState().constantCount = GameRules::stopwatchTick(sharedState().constantCount);
}

void FlipsideViewController::done(kit::Object*)
{
    if (m_delegate)
        m_delegate->flipsideViewControllerDidFinish(this);
}
