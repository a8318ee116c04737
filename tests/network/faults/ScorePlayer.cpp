// One session of the game as far as the score service sees it, in a process
// of its own, for the fault tests: the real client on the headless platform,
// with a window for its notices. Each game ends as the game ends one: a clean
// round's achievement, the score, the majority achievement; then the clock
// runs on (three seconds, or --pace) while the notices show.
//
//   score_player --documents DIR [--games N] [--then N] [--first SCORE]
//                [--board ID] [--wait-start] [--forever] [--save-data]
//                [--file-size-limit BYTES] [--pace SECONDS]
//
// Standard output, one line each, flushed at once:
//   played SCORE     the game's calls have returned
//   notice HEADING   a notice came on the screen
//   waiting          the --games are played; reads a line before the --then
//   done             entered the background (as closing the window does)
// --wait-start reads a line before anything; --file-size-limit sets the limit
// on the size of files the process writes until that line of --then (the
// signal of a write past it is left as the game itself sets it).
#include "app/GameSettings.h"
#include "backend/headless/Harness.h"
#include "kit/Paths.h"
#include "kit/Window.h"
#include "network/GameNetworkClient.h"
#include "network/GameNetworkService.h"
#include "network/NoticeBanner.h"
#include "tests/support/GameNetworkTestApi.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <sys/resource.h>

namespace {

struct Options {
    std::string documents;
    int games { 0 };
    int then { -1 };
    int64_t first { 1000 };
    std::string board { "471354" };
    bool waitStart { false };
    bool forever { false };
    bool saveData { false };
    long fileSizeLimit { 0 };
    double pace { 3 };
};

class Session {
public:
    explicit Session(const Options& options)
        : m_options(options)
        , m_harness(harnessOptions(options))
    {
        m_window = kit::View::make<kit::Window>(kit::Rect(0, 0, 320, 480));
        m_window->makeKeyAndVisible();
        m_settings.loadData();
        GameNetworkClient::startService("", "", "Quillix");
        watch(0.2);
    }

    void play(int64_t score)
    {
        GameNetworkClient::awardAchievement("450744", 100, true);
        GameNetworkClient::postHighScore(score, m_options.board, {}, {});
        GameNetworkClient::awardAchievement("580822", 100, true);
        if (m_options.saveData) {
            m_settings.setPreviousScore(GameStatistics {
                { "speed", static_cast<float>(score % 100) }, { "attention", 50.0f }, { "reaction", 25.0f } });
            m_settings.saveData();
        }
        say("played " + std::to_string(score));
        watch(m_options.pace);
    }

    void finish()
    {
        // The game goes on while the notices on their way show.
        for (int step = 0; step < 300
             && (network::GameNetworkService::shared().currentNotice()
                 || network::GameNetworkService::shared().pendingNotices());
             ++step)
            watch(0.1);
        GameNetworkClient::notifyWillResignActive();
        GameNetworkClient::notifyDidEnterBackground();
        if (m_options.saveData)
            m_settings.saveData();
        say("done");
        GameNetworkTestApi::shutdown();
    }

    static void say(const std::string& line)
    {
        std::fputs((line + "\n").c_str(), stdout);
        std::fflush(stdout);
    }

private:
    static backend::Harness::Options harnessOptions(const Options& options)
    {
        backend::Harness::Options harness;
        harness.documentsDirectory = options.documents;
        // Nothing but the service's own code: titles are shown by id.
        harness.resourceDirectory = "/dev/null/resources";
        return harness;
    }

    // Runs the clock on, saying each notice that comes on the screen.
    void watch(double seconds)
    {
        for (double t = 0; t < seconds; t += 0.1) {
            for (const auto& view : m_window->subviews()) {
                auto banner = std::dynamic_pointer_cast<network::NoticeBanner>(view);
                if (banner && banner != m_lastBanner) {
                    m_lastBanner = banner;
                    say("notice " + banner->heading());
                }
            }
            m_harness.advance(0.1);
        }
    }

    const Options& m_options;
    backend::Harness m_harness;
    std::shared_ptr<kit::Window> m_window;
    GameSettings m_settings;
    // Held, so that a new banner cannot take the old one's address.
    std::shared_ptr<network::NoticeBanner> m_lastBanner;
};

void waitForLine()
{
    std::string line;
    std::getline(std::cin, line);
}

void limitFileSize(long bytes)
{
    struct rlimit limit { };
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes > 0 ? static_cast<rlim_t>(bytes) : limit.rlim_max;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

}

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s needs a value\n", argument.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (argument == "--documents")
            options.documents = value();
        else if (argument == "--games")
            options.games = std::stoi(value());
        else if (argument == "--then")
            options.then = std::stoi(value());
        else if (argument == "--first")
            options.first = std::stoll(value());
        else if (argument == "--board")
            options.board = value();
        else if (argument == "--wait-start")
            options.waitStart = true;
        else if (argument == "--forever")
            options.forever = true;
        else if (argument == "--save-data")
            options.saveData = true;
        else if (argument == "--file-size-limit")
            options.fileSizeLimit = std::stol(value());
        else if (argument == "--pace")
            options.pace = std::stod(value());
        else {
            std::fprintf(stderr, "unknown argument %s\n", argument.c_str());
            return 2;
        }
    }
    if (options.documents.empty()) {
        std::fprintf(stderr, "--documents is needed\n");
        return 2;
    }
    if (options.waitStart)
        waitForLine();
    if (options.fileSizeLimit > 0)
        limitFileSize(options.fileSizeLimit);

    Session session(options);
    int64_t score = options.first;
    for (int game = 0; options.forever || game < options.games; ++game)
        session.play(score++);
    if (options.then >= 0) {
        Session::say("waiting");
        waitForLine();
        if (options.fileSizeLimit > 0)
            limitFileSize(0);
        for (int game = 0; game < options.then; ++game)
            session.play(score++);
    }
    session.finish();
    return 0;
}
