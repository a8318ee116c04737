#include "GameNetworkService.h"

#include "DashboardView.h"
#include "GameNetworkCredentials.h"
#include "NoticeBanner.h"
#include "kit/Log.h"
#include "kit/Paths.h"
#include "kit/RunLoop.h"
#include "kit/Window.h"

#include <charconv>
#include <chrono>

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

GameNetworkStore& GameNetworkService::store()
{
    auto folder = kit::Paths::documentsDirectory();
    if (m_store.isOpen() && folder != m_storeFolder)
        m_store.close();
    if (!m_store.isOpen()) {
        m_store.open(folder);
        m_storeFolder = folder;
    }
    return m_store;
}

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

void GameNetworkService::startService(
    const std::string& productKey, const std::string& productSecret, const std::string& displayName)
{
    report("startService", { productKey, productSecret, displayName });
    // Only the verdict is kept: the key and secret themselves go no further
    // than this check (and a test's observer).
    bool configured = GameNetworkCredentials::areWellFormed(productKey, productSecret);
    if (!configured && (!m_started || m_configured)) {
        kit::Log::write("Game network: not configured (this build has no valid product key and secret); "
                        "scores and achievements are kept on this device only");
    }
    m_started = true;
    m_configured = configured;
    m_displayName = displayName.empty() ? defaultDisplayName : displayName;
}

void GameNetworkService::lifecycleNotice(const char* call) { report(call); }

void GameNetworkService::didEnterBackground()
{
    report("notifyDidEnterBackground");
    // Only a store that is already open has anything to make durable.
    if (m_store.isOpen())
        m_store.makeDurable();
}

void GameNetworkService::presentDashboard()
{
    report("presentDashboard");
    auto* window = kit::RunLoop::main().keyWindow();
    if (!window) {
        if (!m_reportedNoWindow)
            kit::Log::write("Game network: there is no window to show the dashboard in");
        m_reportedNoWindow = true;
        return;
    }
    if (auto open = m_dashboard.lock(); open && open->superview() == window && !open->isClosing()) {
        window->bringSubviewToFront(open.get());
    } else {
        auto content = DashboardView::makeContent(store(), catalogue(), m_displayName);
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
    bool recorded = !leaderboardId.empty() && store().addScore(leaderboardId, score, m_displayName, now());
    // The outcome arrives on a later turn of the loop, never inside the
    // caller's own call.
    auto& outcome = recorded ? onSuccess : onFailure;
    if (outcome)
        kit::RunLoop::main().post(std::move(outcome));
}

bool GameNetworkService::awardAchievement(
    const std::string& achievementId, double percentComplete, bool showNotification)
{
    report("awardAchievement", { achievementId, shortestText(percentComplete), flagText(showNotification) });
    if (achievementId.empty())
        return false;
    auto outcome = store().award(achievementId, percentComplete, now());
    if (outcome == GameNetworkStore::AwardOutcome::Failed)
        return false;
    if (outcome == GameNetworkStore::AwardOutcome::FirstCompleted && showNotification)
        queueNotice(catalogue().achievementTitle(achievementId));
    return true;
}

void GameNetworkService::queueNotice(const std::string& title)
{
    m_notices.push_back(title);
    if (!currentNotice())
        showNextNotice();
}

void GameNetworkService::showNextNotice()
{
    m_notice.reset();
    auto* window = kit::RunLoop::main().keyWindow();
    if (!window || m_notices.empty()) {
        // Nowhere to show them: a notice is of the moment, not kept for later.
        m_notices.clear();
        return;
    }
    auto title = std::move(m_notices.front());
    m_notices.pop_front();
    auto banner = NoticeBanner::create(window->bounds().width(), noticeHeading, title);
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
    m_store.close();
    m_storeFolder.clear();
    m_catalogue.reset();
    m_observer = nullptr;
    m_clock = nullptr;
    m_started = false;
    m_configured = false;
    m_reportedNoWindow = false;
    m_displayName = defaultDisplayName;
}

}
