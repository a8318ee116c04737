#pragma once

#include "GameNetworkCatalogue.h"
#include "GameNetworkClient.h"
#include "GameNetworkStore.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace network {

class DashboardView;
class NoticeBanner;

// The one client of the process behind the GameNetworkClient calls: the
// store (opened on first need), the catalogue, the dashboard and the queue
// of notices. Main thread only.
class GameNetworkService {
public:
    static GameNetworkService& shared();

    void startService(const std::string& productKey, const std::string& productSecret, const std::string& displayName);
    void lifecycleNotice(const char* call);
    void didEnterBackground();
    void presentDashboard();
    void postHighScore(int64_t score, const std::string& leaderboardId, std::function<void()> onSuccess,
        std::function<void()> onFailure);
    bool awardAchievement(const std::string& achievementId, double percentComplete, bool showNotification);

    void setCallObserver(std::function<void(const GameNetworkClient::Call&)> observer)
    {
        m_observer = std::move(observer);
    }
    void setClock(std::function<int64_t()> clock) { m_clock = std::move(clock); }
    void shutdown();

    bool isStarted() const { return m_started; }
    bool isConfigured() const { return m_configured; }
    const std::string& displayName() const { return m_displayName; }
    // The store, opened on first use in the documents folder; reopened when
    // that folder changes (each test points it somewhere new).
    GameNetworkStore& store();
    const GameNetworkCatalogue& catalogue();
    DashboardView* dashboard() const;
    NoticeBanner* currentNotice() const;
    size_t pendingNotices() const { return m_notices.size(); }

    static constexpr const char* defaultDisplayName = "Player";
    static constexpr const char* noticeHeading = "ACHIEVEMENT UNLOCKED";

private:
    GameNetworkService() = default;
    void report(const char* call, std::initializer_list<std::string_view> arguments = {});
    int64_t now() const;
    void queueNotice(const std::string& title);
    void showNextNotice();

    std::function<void(const GameNetworkClient::Call&)> m_observer;
    std::function<int64_t()> m_clock;
    bool m_started { false };
    bool m_configured { false };
    bool m_reportedNoWindow { false };
    std::string m_displayName { defaultDisplayName };
    GameNetworkStore m_store;
    std::string m_storeFolder;
    std::optional<GameNetworkCatalogue> m_catalogue;
    std::weak_ptr<DashboardView> m_dashboard;
    std::weak_ptr<NoticeBanner> m_notice;
    std::deque<std::string> m_notices;
};

}
