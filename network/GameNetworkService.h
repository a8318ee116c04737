#pragma once

#include "GameNetworkCatalogue.h"
#include "GameNetworkClient.h"
#include "GameNetworkJournal.h"
#include "GameNetworkStore.h"
#include "NoticeBanner.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {
class Timer;
}

namespace network {

class DashboardView;

// The one client of the process behind the GameNetworkClient calls: the
// store (opened on first need), the journal of writes it could not take yet,
// the catalogue, the dashboard and the queue of notices. Main thread only.
//
// A score or award goes to the store at once when it can. When it cannot
// (another program holds the write lock, the file or folder is read-only, the
// disk is full), it is kept, in order, in memory and in the journal, and
// written before anything newer: at the next write, by a retry on the run
// loop, on entering the background (which closing the window does too) and at
// the next launch. The player is told once that scores are not saved for now,
// and again once they are.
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

    // One call as it was sent, its arguments in order as text: scores in
    // decimal, the percentage as the shortest text that reads back the same
    // double ("100", "50", "99.5"), flags "true" or "false", and a completion
    // callback "empty" or "set".
    struct Call {
        std::string name;
        std::vector<std::string> arguments;
        bool operator==(const Call&) const = default;
    };
    // Sees every call of the client before it runs.
    void setCallObserver(std::function<void(const Call&)> observer) { m_observer = std::move(observer); }
    // The wall clock that dates scores and completions and names set-aside
    // files (seconds since the epoch); an empty function is the system clock.
    void setClock(std::function<int64_t()> clock);
    // Closes the store, takes the dashboard and any notice off the screen and
    // forgets all state, the observer, the clock and the writes kept for later
    // included (those stay in the journal, as they would after the program
    // ended); the next call reopens the store, in the documents folder of
    // that moment.
    void shutdown();

    // What the player has been told about saving.
    enum class Saving {
        Saved,
        // Kept in the journal, saved as soon as the store can take them.
        Later,
        // Neither the store nor the journal can be written: kept in memory
        // only, until the store can take them or the program ends.
        NotKept
    };

    bool isStarted() const { return m_started; }
    bool isConfigured() const { return m_configured; }
    const std::string& displayName() const { return m_displayName; }
    Saving saving() const { return m_saving; }
    // Writes not in the store yet, oldest first.
    std::vector<StoreWrite> unsavedWrites() const;
    // The store, opened on first use in the documents folder; reopened when
    // that folder changes (each test points it somewhere new).
    GameNetworkStore& store();
    const GameNetworkCatalogue& catalogue();
    DashboardView* dashboard() const;
    NoticeBanner* currentNotice() const;
    size_t pendingNotices() const { return m_notices.size(); }

    static constexpr const char* defaultDisplayName = "Player";
    static constexpr const char* noticeHeading = "ACHIEVEMENT UNLOCKED";
    static constexpr const char* laterHeading = "SCORES NOT SAVED YET";
    static constexpr const char* laterTitle = "They are kept and saved when possible";
    static constexpr const char* notKeptHeading = "SCORES CANNOT BE SAVED";
    static constexpr const char* notKeptTitle = "This session's results cannot be kept";
    static constexpr const char* savedHeading = "SCORES SAVED";
    static constexpr const char* savedTitle = "Everything is saved after all";
    static constexpr const char* repairedHeading = "SCORE FILE REPAIRED";
    static constexpr const char* repairedTitle = "The damaged file was set aside";
    static constexpr const char* unreadableHeading = "SOME RESULTS CANNOT BE READ";
    static constexpr const char* unreadableTitle = "Their damaged file was set aside";

    // How long a write in play may wait for another program's write lock: a
    // game-over must not hold up the frame noticeably.
    static constexpr int playWaitMilliseconds = 20;
    // Entering the background waits longer: nobody is watching the frame.
    static constexpr int backgroundWaitMilliseconds = 1000;
    // Retries after a failed write come after this, doubling up to the longest.
    static constexpr double firstRetrySeconds = 1;
    static constexpr double longestRetrySeconds = 30;

private:
    struct Notice {
        NoticeBanner::Style style;
        std::string heading;
        std::string title;
    };
    struct Unsaved {
        StoreWrite write;
        std::function<void()> onSaved;
        bool inJournal { false };
        // An award whose store could not say whether it is new: announced
        // once it is in and turns out to be.
        bool announceIfNew { false };
    };
    enum class Completion {
        Completed,
        NotYet,
        // The store cannot be read now.
        Unknown
    };

    GameNetworkService() = default;
    void report(const char* call, std::initializer_list<std::string_view> arguments = {});
    int64_t now() const;
    // Points the store and the journal at the documents folder of the moment.
    void followDocumentsFolder();
    // Opens the store when it is closed (or, for a write, not writable).
    GameNetworkStore& openStore(bool forWriting, int waitMilliseconds);
    void submit(StoreWrite write, std::function<void()> onSaved, bool announceIfNew = false);
    bool flush(int waitMilliseconds);
    void keepForLater(const std::string& problem);
    void scheduleRetry();
    void retry();
    void replayJournal();
    Completion completion(const std::string& achievementId);
    // Tells the player once the journal has set a file aside.
    void noticeJournalSetAside();
    void tell(Saving saving);
    void queueNotice(Notice notice);
    void showNextNotice();

    std::function<void(const Call&)> m_observer;
    std::function<int64_t()> m_clock;
    bool m_started { false };
    bool m_configured { false };
    bool m_reportedNoWindow { false };
    std::string m_displayName { defaultDisplayName };
    GameNetworkStore m_store;
    std::string m_storeFolder;
    GameNetworkJournal m_journal;
    std::deque<Unsaved> m_unsaved;
    Saving m_saving { Saving::Saved };
    bool m_loggedProblem { false };
    // Run-loop time of the last failed attempt, and the wait before the next.
    std::optional<double> m_lastFailure;
    double m_retryDelay { firstRetrySeconds };
    std::shared_ptr<kit::Timer> m_retryTimer;
    // The retry timer's target: replaced on shutdown, so that no old timer
    // fires into a new session.
    std::shared_ptr<int> m_timerTarget { std::make_shared<int>(0) };
    std::optional<GameNetworkCatalogue> m_catalogue;
    std::weak_ptr<DashboardView> m_dashboard;
    std::weak_ptr<NoticeBanner> m_notice;
    std::deque<Notice> m_notices;
};

}
