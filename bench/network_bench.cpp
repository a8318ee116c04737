// The score service's store does its work on the main thread, inside the
// game's calls: what a score, an award and building the dashboard cost on a
// real file (WAL, synchronous NORMAL), with a long history behind them, and
// how long a game-over holds up the frame while another program holds the
// database's write lock.
#include "backend/headless/Harness.h"
#include "kit/Log.h"
#include "kit/Window.h"
#include "network/DashboardView.h"
#include "network/GameNetworkCatalogue.h"
#include "network/GameNetworkClient.h"
#include "network/GameNetworkStore.h"
#include "tests/support/GameNetworkTestApi.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>
#include <string>

namespace {

class Folder {
public:
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillix-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~Folder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

const char* const boards[] = { "471354", "471364", "471374", "471384" };

void fill(network::GameNetworkStore& store, int64_t scores)
{
    for (int64_t i = 0; i < scores; ++i)
        store.addScore(boards[i % 4], (i * 7919) % 20000, "Quillix", 1'800'000'000 + i);
}

void BM_PostScore(benchmark::State& state)
{
    Folder folder;
    network::GameNetworkStore store;
    store.open(folder.path());
    fill(store, state.range(0));
    int64_t score = 0;
    for (auto _ : state) {
        ++score;
        benchmark::DoNotOptimize(store.addScore("471384", score, "Quillix", 1'800'000'000 + score));
    }
}
BENCHMARK(BM_PostScore)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The game awards "a clean round" after every clean round: the common case
// is an achievement that is already complete.
void BM_AwardCompletedAchievement(benchmark::State& state)
{
    Folder folder;
    network::GameNetworkStore store;
    store.open(folder.path());
    store.award("450744", 100, 1);
    int64_t when = 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.award("450744", 100, ++when));
}
BENCHMARK(BM_AwardCompletedAchievement)->Unit(benchmark::kMicrosecond);

void BM_DashboardContent(benchmark::State& state)
{
    kit::Log::setSink([](const std::string&) {});
    Folder folder;
    network::GameNetworkStore store;
    store.open(folder.path());
    fill(store, state.range(0));
    for (const char* id : { "450744", "450844", "580822", "450812" })
        store.award(id, 100, 1);
    auto catalogue = network::GameNetworkCatalogue::parse(R"({ "leaderboards": [ { "id": "471354", "title": "Easy" },
        { "id": "471364", "title": "Intermediate" }, { "id": "471374", "title": "Hard" },
        { "id": "471384", "title": "Expert" } ] })");
    for (auto _ : state) {
        auto content = network::DashboardView::makeContent(store, {}, *catalogue, "Quillix");
        benchmark::DoNotOptimize(content.boards.data());
    }
    kit::Log::setSink({});
}
BENCHMARK(BM_DashboardContent)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_MakeDurable(benchmark::State& state)
{
    Folder folder;
    network::GameNetworkStore store;
    store.open(folder.path());
    int64_t score = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 13; ++i) {
            ++score;
            store.addScore("471384", score, "Quillix", score);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.makeDurable());
    }
}
BENCHMARK(BM_MakeDurable)->Unit(benchmark::kMicrosecond);

// The first open of a session checks the whole file (quick_check) before it
// writes anything: what that costs with a long history.
void BM_OpenAndCheck(benchmark::State& state)
{
    Folder folder;
    {
        network::GameNetworkStore store;
        store.open(folder.path());
        fill(store, state.range(0));
        store.makeDurable();
    }
    for (auto _ : state) {
        network::GameNetworkStore store;
        benchmark::DoNotOptimize(store.open(folder.path()));
    }
}
BENCHMARK(BM_OpenAndCheck)->Arg(100)->Arg(100000)->Unit(benchmark::kMillisecond);

// What the game calls when a clean Easy game ends: the round's and the
// majority's achievements and the score, all in one turn of the loop, as one
// frame. Locked: another program holds the database's write lock all along,
// so every game-over's writes go to the journal; the clock runs on between
// game-overs as play would. One iteration is one game-over.
void BM_GameOverFrame(benchmark::State& state)
{
    bool locked = state.range(0) != 0;
    Folder folder;
    backend::Harness::Options options;
    options.documentsDirectory = folder.path() + "/Quillix";
    backend::Harness harness(options);
    auto window = kit::View::make<kit::Window>(kit::Rect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    GameNetworkClient::startService("", "", "Quillix");
    GameNetworkClient::postHighScore(1, "471354", {}, {});
    sqlite3* other = nullptr;
    if (locked) {
        sqlite3_open((options.documentsDirectory + "/" + network::GameNetworkStore::fileName).c_str(), &other);
        sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    }
    int64_t score = 100;
    for (auto _ : state) {
        GameNetworkClient::awardAchievement("450744", 100, true);
        GameNetworkClient::postHighScore(++score, "471354", {}, {});
        GameNetworkClient::awardAchievement("580822", 100, true);
        state.PauseTiming();
        harness.advance(3);
        state.ResumeTiming();
    }
    if (other) {
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    GameNetworkTestApi::shutdown();
}
BENCHMARK(BM_GameOverFrame)->ArgName("locked")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}
