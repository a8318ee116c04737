// What a long game costs: the real time that 10 virtual seconds of play take
// at round 1, 1000 and 10000 of "Unending", after playing every round up to
// there. The player finds pairs, so every tap starts a touch circle, and the
// round changes, the clock and the stopwatch all run as in a real game.
// "heapKB" is the heap in use once the ten-second runs are over and
// "heapGrowthKB" how much of it they added: a game that keeps what it no
// longer needs grows with the rounds it plays.
#include "app/ApplicationStorage.h"
#include "app/BrelvinAppDelegate.h"
#include "app/DifficultyPresets.h"
#include "app/FlipsideCells.h"
#include "app/FlipsideViewController.h"
#include "app/GameRules.h"
#include "app/GameSettings.h"
#include "backend/headless/Harness.h"
#include "kit/Application.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/Log.h"
#include "kit/Window.h"
#include "network/GameNetworkClient.h"
#include "tests/support/ApplicationStorageTestApi.h"
#include "tests/support/GameNetworkTestApi.h"
#include "tests/support/PlayScreenPairs.h"

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

double heapKilobytes() { return static_cast<double>(mallinfo2().uordblks) / 1024; }

// One game of Unending on the headless platform, in a bare window, played
// by a player who reads the task line and taps the pairs.
class UnendingGame {
public:
    UnendingGame()
    {
        // The log would keep every line; a long game writes one per round.
        kit::Log::setSink([](const std::string&) {});
        ApplicationStorageTestApi::reset();
        kit::Application::shared().setDelegate(std::make_shared<BrelvinAppDelegate>());
        applyDifficultyPreset(*findDifficultyPreset("unending"), *ApplicationStorage::sharedStorage()->gameSettings());
        m_window = std::make_shared<kit::Window>(kit::Rect(0, 0, 320, 480));
        m_window->makeKeyAndVisible();
        // A few rounds of a first game fill the caches of pictures and text
        // once, so that round 1 of the measured game pays for no first use.
        newScreen();
        for (int round = 0; round < 30; ++round)
            playRoundQuickly();
        newScreen();
        // One wrong pair first: the clean-round achievement, and its write
        // to the score service, is then no longer asked for every round.
        if (auto wrong = pair(false)) {
            m_harness.tap(wrong->first);
            m_harness.tap(wrong->second);
        }
    }

    ~UnendingGame()
    {
        m_screen.reset();
        m_window.reset();
        GameNetworkTestApi::shutdown();
    }

    int32_t round() const { return m_screen->currentRound(); }

    void newScreen()
    {
        if (m_screen)
            m_screen->view()->removeFromSuperview();
        m_screen = std::make_shared<FlipsideViewController>("FlipsideView");
        m_window->addSubview(m_screen->viewShared());
        m_harness.advance(0.1);
    }

    // Quick play, for getting to a late round: a whole round's pairs at
    // once, then the change to the next round.
    void playRoundQuickly()
    {
        while (auto found = pair(true)) {
            m_harness.tap(found->first);
            m_harness.tap(found->second);
        }
        m_harness.advance(0.95);
        forgetRecords();
    }

    // Play as a person does: a tap every 0.1 s while there is a pair, and
    // waiting while the grid changes.
    void play(double seconds)
    {
        double end = m_harness.now() + seconds;
        while (m_harness.now() < end) {
            auto found = m_screen->gridView()->runningAnimations() == 0 ? pair(true) : std::nullopt;
            if (!found) {
                m_harness.advance(0.05);
                continue;
            }
            m_harness.tap(found->first);
            m_harness.advance(0.1);
            m_harness.tap(found->second);
            m_harness.advance(0.1);
        }
        forgetRecords();
    }

private:
    // The headless platform records every sound played; a game of 10000
    // rounds would otherwise measure that record.
    void forgetRecords() { m_harness.platform().clearRecords(); }

    std::optional<std::pair<kit::Button*, kit::Button*>> pair(bool correct) const
    {
        return playscreenpairs::firstPair(*m_screen, correct);
    }

    backend::Harness m_harness;
    std::shared_ptr<kit::Window> m_window;
    std::shared_ptr<FlipsideViewController> m_screen;
};

void BM_TenSecondsOfUnending(benchmark::State& state)
{
    UnendingGame game;
    while (game.round() < state.range(0))
        game.playRoundQuickly();
    int32_t first = game.round();
    double heapBefore = heapKilobytes();
    for (auto _ : state)
        game.play(10);
    state.counters["fromRound"] = first;
    state.counters["toRound"] = game.round();
    state.counters["heapKB"] = heapKilobytes();
    state.counters["heapGrowthKB"] = heapKilobytes() - heapBefore;
}
// A fixed count: each run plays its way up to the round again.
BENCHMARK(BM_TenSecondsOfUnending)->Arg(1)->Arg(1000)->Arg(10000)->Iterations(20)->Unit(benchmark::kMillisecond);

}
