#include "GameNetworkService.h"

#include "DashboardView.h"
#include "GameNetworkCredentials.h"
#include "GameNetworkSalvage.h"
#include "NoticeBanner.h"
#include "kit/Application.h"
#include "kit/Log.h"
#include "kit/Paths.h"
#include "kit/RunLoop.h"
#include "kit/Timer.h"
#include "kit/Window.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <set>

namespace network {

GameNetworkService& GameNetworkService::shared()
{
    static GameNetworkService service;
    return service;
}

void GameNetworkService::report(const char* call, std::initializer_list<std::string_view> arguments)
{
    if (m_observer)
        m_observer({ call, std::vector<std::string>(arguments.begin(), arguments.end()) });
}

namespace {
// A test observer sees the arguments as text: the shortest that reads back
// as the same double, and whether a callback was given.
std::string shortestText(double value)
{
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}
const char* callbackText(const std::function<void()>& callback) { return callback ? "set" : "empty"; }
const char* flagText(bool flag) { return flag ? "true" : "false"; }
}

int64_t GameNetworkService::now() const
{
    if (m_clock)
        return m_clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void GameNetworkService::setClock(std::function<int64_t()> clock)
{
    m_clock = clock;
    GameNetworkSalvage::setClock(std::move(clock));
}

void GameNetworkService::followDocumentsFolder()
{
    auto folder = kit::Paths::documentsDirectory();
    if (folder == m_storeFolder)
        return;
    // Writes kept for the old folder stay in its journal.
    m_store.close();
    m_unsaved.clear();
    if (m_retryTimer)
        m_retryTimer->invalidate();
    m_retryTimer.reset();
    m_lastFailure.reset();
    m_retryDelay = firstRetrySeconds;
    m_saving = Saving::Saved;
    m_loggedProblem = false;
    m_storeFolder = folder;
    m_journal.setFolder(folder);
}

GameNetworkStore& GameNetworkService::openStore(bool forWriting, int waitMilliseconds)
{
    followDocumentsFolder();
    auto state = m_store.state();
    if (state == GameNetworkStore::State::Closed || (forWriting && state != GameNetworkStore::State::Writable))
        m_store.open(m_storeFolder, waitMilliseconds);
    if (m_store.takeRepair())
        queueNotice({ NoticeBanner::Style::Problem, repairedHeading, repairedTitle });
    return m_store;
}

GameNetworkStore& GameNetworkService::store() { return openStore(false, playWaitMilliseconds); }

const GameNetworkCatalogue& GameNetworkService::catalogue()
{
    if (!m_catalogue)
        m_catalogue = GameNetworkCatalogue::load(GameNetworkCatalogue::defaultPath());
    return *m_catalogue;
}

DashboardView* GameNetworkService::dashboard() const
{
    auto view = m_dashboard.lock();
    return view && view->superview() ? view.get() : nullptr;
}

NoticeBanner* GameNetworkService::currentNotice() const
{
    auto view = m_notice.lock();
    return view && view->superview() && view->isShowing() ? view.get() : nullptr;
}

std::vector<StoreWrite> GameNetworkService::unsavedWrites() const
{
    std::vector<StoreWrite> writes;
    for (const auto& unsaved : m_unsaved)
        writes.push_back(unsaved.write);
    return writes;
}

void GameNetworkService::startService(
    const std::string& productKey, const std::string& productSecret, const std::string& displayName)
{
    report("startService", { productKey, productSecret, displayName });
    // Only the verdict is kept: the key and secret themselves go no further
    // than this check (and a test's observer).
    bool configured = GameNetworkCredentials::areWellFormed(productKey, productSecret);
    if (!configured && (!m_started || m_configured)) {
        kit::Log::write("Game network: not configured (this build has no well-formed product key and secret); "
                        "the local score service does not need them and works the same");
    }
    m_started = true;
    m_configured = configured;
    m_displayName = displayName.empty() ? defaultDisplayName : displayName;
    // Writes an earlier session could not make are made now, on the loop's
    // first turn rather than inside the launch.
    followDocumentsFolder();
    m_journal.removeLeftovers();
    if (m_journal.exists())
        kit::RunLoop::main().post([] { shared().replayJournal(); });
}

void GameNetworkService::replayJournal()
{
    followDocumentsFolder();
    std::set<std::string> known;
    for (const auto& unsaved : m_unsaved)
        known.insert(unsaved.write.writeId);
    // Older than anything of this session: they go first.
    std::deque<Unsaved> earlier;
    bool inFile = true;
    for (auto& write : m_journal.load(&inFile)) {
        if (known.insert(write.writeId).second)
            earlier.push_back({ std::move(write), {}, inFile });
    }
    noticeJournalSetAside();
    if (earlier.empty())
        return;
    m_unsaved.insert(
        m_unsaved.begin(), std::make_move_iterator(earlier.begin()), std::make_move_iterator(earlier.end()));
    // The player was told they would be saved later: say so when they are.
    bool toldNothingYet = m_saving == Saving::Saved;
    if (flush(playWaitMilliseconds) && toldNothingYet)
        queueNotice({ NoticeBanner::Style::Saved, savedHeading, savedTitle });
}

void GameNetworkService::lifecycleNotice(const char* call) { report(call); }

void GameNetworkService::didEnterBackground()
{
    report("notifyDidEnterBackground");
    // The last chance before the program may end: wait longer than in play.
    if (!m_unsaved.empty())
        flush(backgroundWaitMilliseconds);
    // Only a store that is already open has anything to make durable.
    if (m_store.state() == GameNetworkStore::State::Writable)
        m_store.makeDurable();
}

void GameNetworkService::presentDashboard()
{
    report("presentDashboard");
    auto* window = kit::Application::shared().keyWindow();
    if (!window) {
        if (!m_reportedNoWindow)
            kit::Log::write("Game network: there is no window to show the dashboard in");
        m_reportedNoWindow = true;
        return;
    }
    if (auto open = m_dashboard.lock(); open && open->superview() == window && !open->isClosing()) {
        window->bringSubviewToFront(open.get());
    } else {
        auto& store = this->store();
        auto content = DashboardView::makeContent(store, unsavedWrites(), catalogue(), m_displayName);
        auto view = DashboardView::create(window->bounds(), std::move(content));
        m_dashboard = view;
        window->addSubview(view)->present();
    }
    // A notice on its way stays visible above the dashboard.
    if (auto notice = m_notice.lock(); notice && notice->superview() == window)
        window->bringSubviewToFront(notice.get());
}

void GameNetworkService::postHighScore(
    int64_t score, const std::string& leaderboardId, std::function<void()> onSuccess, std::function<void()> onFailure)
{
    report("postHighScore", { std::to_string(score), leaderboardId, callbackText(onSuccess), callbackText(onFailure) });
    // An empty id names no board: nothing to record.
    if (leaderboardId.empty()) {
        if (onFailure)
            kit::RunLoop::main().post(std::move(onFailure));
        return;
    }
    // The success arrives once the score is in the store, on a later turn of
    // the loop, never inside the caller's own call.
    submit(StoreWrite::forScore(leaderboardId, score, m_displayName, now()), std::move(onSuccess));
}

bool GameNetworkService::awardAchievement(
    const std::string& achievementId, double percentComplete, bool showNotification)
{
    report("awardAchievement", { achievementId, shortestText(percentComplete), flagText(showNotification) });
    if (achievementId.empty() || std::isnan(percentComplete))
        return false;
    auto write = StoreWrite::forAward(achievementId, percentComplete, now());
    // Announced only as new when the store says it is; where it cannot
    // tell, once the write is in and shows it.
    auto completion = write.percent >= 100 ? this->completion(achievementId) : Completion::Completed;
    submit(std::move(write), {}, showNotification && completion == Completion::Unknown);
    if (showNotification && completion == Completion::NotYet)
        queueNotice({ NoticeBanner::Style::Achievement, noticeHeading, catalogue().achievementTitle(achievementId) });
    return true;
}

GameNetworkService::Completion GameNetworkService::completion(const std::string& achievementId)
{
    for (const auto& unsaved : m_unsaved) {
        if (unsaved.write.kind == StoreWrite::Kind::Award && unsaved.write.target == achievementId
            && unsaved.write.percent >= 100)
            return Completion::Completed;
    }
    auto completed = store().isCompleted(achievementId);
    if (!completed)
        return Completion::Unknown;
    return *completed ? Completion::Completed : Completion::NotYet;
}

void GameNetworkService::noticeJournalSetAside()
{
    if (m_journal.takeSetAside())
        queueNotice({ NoticeBanner::Style::Problem, unreadableHeading, unreadableTitle });
}

void GameNetworkService::submit(StoreWrite write, std::function<void()> onSaved, bool announceIfNew)
{
    followDocumentsFolder();
    m_unsaved.push_back({ std::move(write), std::move(onSaved), false, announceIfNew });
    // Right after a failed attempt (the other writes of the same game-over),
    // the retry that is on its way does the waiting, not the frame.
    bool justFailed = m_lastFailure && kit::RunLoop::main().now() - *m_lastFailure < firstRetrySeconds;
    if (justFailed)
        keepForLater(m_store.problem());
    else
        flush(playWaitMilliseconds);
}

bool GameNetworkService::flush(int waitMilliseconds)
{
    if (m_unsaved.empty())
        return true;
    auto& store = openStore(true, waitMilliseconds);
    std::vector<StoreWrite> writes = unsavedWrites();
    std::set<std::string> firstCompletions;
    if (!store.write(writes, waitMilliseconds, &firstCompletions)) {
        keepForLater(store.problem());
        return false;
    }
    std::set<std::string> journaled;
    std::vector<std::string> unlocked;
    for (auto& unsaved : m_unsaved) {
        if (unsaved.inJournal)
            journaled.insert(unsaved.write.writeId);
        if (unsaved.onSaved)
            kit::RunLoop::main().post(std::move(unsaved.onSaved));
        if (unsaved.announceIfNew && firstCompletions.count(unsaved.write.writeId))
            unlocked.push_back(unsaved.write.target);
    }
    m_unsaved.clear();
    m_journal.remove(journaled);
    noticeJournalSetAside();
    if (m_retryTimer)
        m_retryTimer->invalidate();
    m_retryTimer.reset();
    m_lastFailure.reset();
    m_retryDelay = firstRetrySeconds;
    if (m_loggedProblem)
        kit::Log::write("Game network: the scores and achievements kept for later are in " + store.path() + " now");
    m_loggedProblem = false;
    tell(Saving::Saved);
    for (const auto& achievementId : unlocked)
        queueNotice({ NoticeBanner::Style::Achievement, noticeHeading, catalogue().achievementTitle(achievementId) });
    return true;
}

void GameNetworkService::keepForLater(const std::string& problem)
{
    m_lastFailure = kit::RunLoop::main().now();
    std::vector<StoreWrite> fresh;
    for (const auto& unsaved : m_unsaved) {
        if (!unsaved.inJournal)
            fresh.push_back(unsaved.write);
    }
    if (!fresh.empty() && m_journal.add(fresh)) {
        for (auto& unsaved : m_unsaved)
            unsaved.inJournal = true;
    }
    noticeJournalSetAside();
    bool allKept = true;
    for (const auto& unsaved : m_unsaved)
        allKept = allKept && unsaved.inJournal;
    if (!m_loggedProblem) {
        std::string where = allKept ? "kept in " + m_journal.path() + " until it can take them"
                                    : "kept in memory only, until it can take them or the program ends";
        kit::Log::write("Game network: cannot write to the score database " + m_store.path() + " now ("
            + (problem.empty() ? std::string("unknown reason") : problem) + "); scores and achievements are " + where);
        m_loggedProblem = true;
    }
    tell(allKept ? Saving::Later : Saving::NotKept);
    scheduleRetry();
}

void GameNetworkService::scheduleRetry()
{
    if (m_retryTimer && m_retryTimer->isValid())
        return;
    double delay = m_retryDelay;
    m_retryDelay = std::min(m_retryDelay * 2, longestRetrySeconds);
    m_retryTimer = kit::Timer::scheduled(delay, false, m_timerTarget, [] { shared().retry(); });
}

void GameNetworkService::retry()
{
    m_retryTimer.reset();
    if (!flush(playWaitMilliseconds))
        scheduleRetry();
}

void GameNetworkService::tell(Saving saving)
{
    // Once when it goes wrong (and again if it gets worse), once when it is
    // all saved after all.
    if (saving == m_saving || (saving == Saving::Later && m_saving == Saving::NotKept))
        return;
    m_saving = saving;
    switch (saving) {
    case Saving::Saved:
        queueNotice({ NoticeBanner::Style::Saved, savedHeading, savedTitle });
        break;
    case Saving::Later:
        queueNotice({ NoticeBanner::Style::Problem, laterHeading, laterTitle });
        break;
    case Saving::NotKept:
        queueNotice({ NoticeBanner::Style::Problem, notKeptHeading, notKeptTitle });
        break;
    }
}

void GameNetworkService::queueNotice(Notice notice)
{
    m_notices.push_back(std::move(notice));
    if (!currentNotice())
        showNextNotice();
}

void GameNetworkService::showNextNotice()
{
    m_notice.reset();
    auto* window = kit::Application::shared().keyWindow();
    if (!window || m_notices.empty()) {
        // Nowhere to show them: a notice is of the moment, not kept for later.
        m_notices.clear();
        return;
    }
    auto notice = std::move(m_notices.front());
    m_notices.pop_front();
    auto banner = NoticeBanner::create(window->bounds().width(), notice.heading, notice.title, notice.style);
    m_notice = banner;
    window->addSubview(banner)->show([] { shared().showNextNotice(); });
}

void GameNetworkService::shutdown()
{
    if (auto view = m_dashboard.lock())
        view->removeFromSuperview();
    m_dashboard.reset();
    m_notices.clear();
    if (auto notice = m_notice.lock())
        notice->dismissNow();
    m_notice.reset();
    if (m_retryTimer)
        m_retryTimer->invalidate();
    m_retryTimer.reset();
    m_timerTarget = std::make_shared<int>(0);
    m_store.close();
    m_storeFolder.clear();
    m_journal = GameNetworkJournal();
    m_unsaved.clear();
    m_saving = Saving::Saved;
    m_loggedProblem = false;
    m_lastFailure.reset();
    m_retryDelay = firstRetrySeconds;
    m_catalogue.reset();
    m_observer = nullptr;
    setClock(nullptr);
    m_started = false;
    m_configured = false;
    m_reportedNoWindow = false;
    m_displayName = defaultDisplayName;
}

}
