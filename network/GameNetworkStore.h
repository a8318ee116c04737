#pragma once

#include "SqlStatement.h"

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

namespace network {

struct ScoreRecord {
    std::string leaderboardId;
    int64_t score { 0 };
    std::string player;
    int64_t postedAt { 0 }; // seconds since the epoch
};

struct AchievementRecord {
    std::string achievementId;
    double percentComplete { 0 };
    std::optional<int64_t> completedAt; // first time it reached 100 %
    int64_t updatedAt { 0 };
};

// One change to the store: a score posted, or an achievement's progress. Each
// carries an id of its own, so that a change written twice (replayed from the
// journal after a crash, or by two copies of the game) is stored once.
struct StoreWrite {
    enum class Kind {
        Score,
        Award
    };
    Kind kind { Kind::Score };
    std::string writeId;
    // The leaderboard or the achievement.
    std::string target;
    int64_t score { 0 };
    std::string player;
    // Clamped to 0..100, never NaN.
    double percent { 0 };
    int64_t at { 0 }; // seconds since the epoch

    static StoreWrite forScore(std::string leaderboardId, int64_t score, std::string player, int64_t postedAt);
    static StoreWrite forAward(std::string achievementId, double percent, int64_t when);
    // 32 random hexadecimal digits.
    static std::string newWriteId();
    bool operator==(const StoreWrite& other) const = default;
};

// The local service's SQLite file: every score ever posted, per leaderboard,
// and each achievement's completion. It never pretends: a write either is in
// the file when write() returns true, or it is not and problem() says why.
// A file that is not a database or fails its check is set aside under a dated
// name (never deleted), and a fresh file takes over whatever could be read
// from it. A file from a newer version is left exactly as it is.
class GameNetworkStore {
public:
    enum class State {
        Closed,
        // Reads and writes.
        Writable,
        // What is in the file can be read; writes cannot be done now
        // (another program holds the write lock, the file is read-only...).
        ReadOnly,
        // Nothing can be read or written now.
        Unavailable
    };
    enum class AwardOutcome {
        Failed,
        Recorded,
        // This call took it to 100 % for the first time.
        FirstCompleted
    };
    // A damaged file set aside by open().
    struct Repair {
        std::string reason;
        std::string setAsidePath;
        int64_t scoresCarriedOver { 0 };
        int64_t achievementsCarriedOver { 0 };
    };

    static constexpr const char* fileName = "gamenetwork.sqlite";
    static constexpr int schemaVersion = 2;

    GameNetworkStore() = default;
    ~GameNetworkStore();
    GameNetworkStore(const GameNetworkStore&) = delete;
    GameNetworkStore& operator=(const GameNetworkStore&) = delete;

    // Opens <folder>/gamenetwork.sqlite, creating the folder, the file and
    // its tables when missing, and waiting at most `waitMilliseconds` for
    // another program's write lock. The file is checked once per folder.
    State open(const std::string& folder, int waitMilliseconds = 250);
    void close();
    State state() const { return m_state; }
    bool isOpen() const { return m_state == State::Writable || m_state == State::ReadOnly; }
    const std::string& path() const { return m_path; }
    const std::string& folder() const { return m_folder; }
    // Why the store is not Writable, or why the last write failed.
    const std::string& problem() const { return m_problem; }
    // The last damaged file open() set aside, once.
    std::optional<Repair> takeRepair();

    // All of them in one transaction, in order, or none of them; waits at most
    // `waitMilliseconds` for the write lock. Scores whose write id is stored
    // already are left out; awards only ever raise what is stored. Once the
    // write is in, `firstCompletions` (when given) holds the ids of the
    // writes that took an achievement to 100 % for the first time.
    bool write(std::span<const StoreWrite> writes, int waitMilliseconds = 250,
        std::set<std::string>* firstCompletions = nullptr);
    bool addScore(std::string_view leaderboardId, int64_t score, std::string_view player, int64_t postedAt);
    // Completion only grows; percent is clamped to 0..100 (NaN is refused).
    AwardOutcome award(std::string_view achievementId, double percentComplete, int64_t when);

    // Best first; equal scores in the order they were posted.
    std::vector<ScoreRecord> bestScores(std::string_view leaderboardId, int limit);
    // Oldest first.
    std::vector<ScoreRecord> scoreHistory(std::string_view leaderboardId);
    int64_t scoreCount(std::string_view leaderboardId);
    std::vector<std::string> leaderboardIds();
    std::optional<AchievementRecord> achievement(std::string_view achievementId);
    // Whether it has reached 100 %; nothing when the file cannot tell now.
    std::optional<bool> isCompleted(std::string_view achievementId);
    std::vector<AchievementRecord> achievements();
    // Whether the score written under this id is in the file.
    bool containsScore(std::string_view writeId);

    // Folds the write-ahead log into the main file, so that everything
    // written so far survives anything short of a lost disk.
    bool makeDurable();

private:
    enum class Check {
        Sound,
        Damaged,
        NotNow
    };
    State openFile(int waitMilliseconds);
    Check check(std::string& reason);
    bool setAsideAndRenew(const std::string& reason, int waitMilliseconds);
    std::optional<int64_t> readSchemaVersion();
    bool migrate(int waitMilliseconds);
    bool prepareStatements(int64_t version);
    State fail(State state, std::string problem);
    void closeDatabase();
    std::string lastError() const;
    // After a failed statement: the connection is kept for a busy file and
    // dropped otherwise, so that the next open() looks at the file afresh.
    void afterFailure(int resultCode);

    sqlite3* m_db { nullptr };
    State m_state { State::Closed };
    std::string m_folder;
    std::string m_path;
    std::string m_problem;
    bool m_checked { false };
    std::optional<Repair> m_repair;

    SqlStatement m_insertScore;
    SqlStatement m_bestScores;
    SqlStatement m_scoreHistory;
    SqlStatement m_scoreCount;
    SqlStatement m_leaderboardIds;
    SqlStatement m_selectAchievement;
    SqlStatement m_upsertAchievement;
    SqlStatement m_allAchievements;
    SqlStatement m_containsScore;
    SqlStatement m_begin;
    SqlStatement m_commit;
    SqlStatement m_rollback;
};

}
