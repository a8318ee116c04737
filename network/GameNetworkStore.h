#pragma once

#include "SqlStatement.h"

#include <cstdint>
#include <optional>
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

// The local service's SQLite store: every score ever posted, per leaderboard,
// and each achievement's completion. Whatever goes wrong with the file
// (corrupt, unwritable, locked, made by a newer build) is logged once and the
// store carries on in memory, with a copy of whatever could still be read;
// the player's file itself is never deleted or rewritten.
class GameNetworkStore {
public:
    enum class Backing {
        Closed,
        File,
        Memory
    };
    enum class AwardOutcome {
        Failed,
        Recorded,
        // This call took it to 100 % for the first time.
        FirstCompleted
    };

    static constexpr const char* fileName = "gamenetwork.sqlite";
    static constexpr int schemaVersion = 1;
    // Long enough to ride out another reader's checkpoint, short enough not to
    // stall a frame noticeably when the file is held by another process.
    static constexpr int busyTimeoutMilliseconds = 250;

    GameNetworkStore() = default;
    ~GameNetworkStore();
    GameNetworkStore(const GameNetworkStore&) = delete;
    GameNetworkStore& operator=(const GameNetworkStore&) = delete;

    // Opens <folder>/gamenetwork.sqlite, creating the folder and the file
    // when missing. Always leaves the store usable.
    void open(const std::string& folder);
    void openInMemory();
    void close();
    Backing backing() const { return m_backing; }
    bool isOpen() const { return m_backing != Backing::Closed; }
    const std::string& path() const { return m_path; }

    bool addScore(std::string_view leaderboardId, int64_t score, std::string_view player, int64_t postedAt);
    // Best first; equal scores in the order they were posted.
    std::vector<ScoreRecord> bestScores(std::string_view leaderboardId, int limit);
    // Oldest first.
    std::vector<ScoreRecord> scoreHistory(std::string_view leaderboardId);
    int64_t scoreCount(std::string_view leaderboardId);
    std::vector<std::string> leaderboardIds();

    // Completion only grows; percent is clamped to 0..100 (NaN is refused).
    AwardOutcome award(std::string_view achievementId, double percentComplete, int64_t when);
    std::optional<AchievementRecord> achievement(std::string_view achievementId);
    std::vector<AchievementRecord> achievements();

    // Folds the write-ahead log into the main file, so that everything
    // written so far survives anything short of a lost disk.
    bool makeDurable();

private:
    bool openFile(const std::string& path, std::string& error);
    bool prepareSchema(std::string& error);
    std::optional<int64_t> checkSchemaVersion(std::string& error);
    bool migrate(std::string& error);
    bool prepareStatements(std::string& error);
    void fallBackToMemory(const std::string& reason);
    void closeDatabase();
    std::string lastError() const;
    template<typename Operation> bool withRetry(Operation&& operation);

    sqlite3* m_db { nullptr };
    Backing m_backing { Backing::Closed };
    std::string m_path;
    bool m_reportedFailure { false };
    std::string m_failure;

    SqlStatement m_insertScore;
    SqlStatement m_bestScores;
    SqlStatement m_scoreHistory;
    SqlStatement m_scoreCount;
    SqlStatement m_leaderboardIds;
    SqlStatement m_selectAchievement;
    SqlStatement m_upsertAchievement;
    SqlStatement m_allAchievements;
    SqlStatement m_begin;
    SqlStatement m_commit;
    SqlStatement m_rollback;
};

}
