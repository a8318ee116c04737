#include "GameNetworkStore.h"

#include "kit/Log.h"
#include "kit/Paths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sqlite3.h>

namespace network {

namespace {

// Each step takes the schema from one version to the next. Statements are
// fixed text; the last one of each step records the version reached.
struct Migration {
    std::vector<std::string_view> statements;
};

const std::array<Migration, GameNetworkStore::schemaVersion>& migrations()
{
    static const std::array<Migration, GameNetworkStore::schemaVersion> steps { {
        { {
            "CREATE TABLE scores ("
            " id INTEGER PRIMARY KEY,"
            " leaderboard TEXT NOT NULL,"
            " score INTEGER NOT NULL,"
            " player TEXT NOT NULL,"
            " posted_at INTEGER NOT NULL)",
            "CREATE INDEX scores_by_board ON scores (leaderboard, score DESC, id)",
            "CREATE TABLE achievements ("
            " achievement TEXT PRIMARY KEY,"
            " percent REAL NOT NULL,"
            " completed_at INTEGER,"
            " updated_at INTEGER NOT NULL)",
            "PRAGMA user_version = 1",
        } },
    } };
    return steps;
}

bool runFixed(sqlite3* db, std::string_view sql)
{
    SqlStatement statement(db, sql);
    return statement.isValid() && statement.run();
}

ScoreRecord scoreAt(const SqlStatement& row)
{
    return { row.textAt(0), row.int64At(1), row.textAt(2), row.int64At(3) };
}

AchievementRecord achievementAt(const SqlStatement& row)
{
    return { row.textAt(0), row.doubleAt(1), row.optionalInt64At(2), row.int64At(3) };
}

}

GameNetworkStore::~GameNetworkStore() { close(); }

void GameNetworkStore::open(const std::string& folder)
{
    close();
    m_path = folder + "/" + fileName;
    if (!kit::Paths::ensureDirectory(folder)) {
        fallBackToMemory("its folder cannot be created");
        return;
    }
    std::string error;
    if (!openFile(m_path, error) || !prepareSchema(error)) {
        fallBackToMemory(error);
        return;
    }
    m_backing = Backing::File;
}

void GameNetworkStore::openInMemory()
{
    close();
    m_path.clear();
    if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        closeDatabase();
        return;
    }
    std::string error;
    if (!prepareSchema(error)) {
        closeDatabase();
        return;
    }
    m_backing = Backing::Memory;
}

void GameNetworkStore::close()
{
    closeDatabase();
    m_reportedFailure = false;
}

void GameNetworkStore::closeDatabase()
{
    for (auto* statement : { &m_insertScore, &m_bestScores, &m_scoreHistory, &m_scoreCount, &m_leaderboardIds,
             &m_selectAchievement, &m_upsertAchievement, &m_allAchievements, &m_begin, &m_commit, &m_rollback })
        *statement = SqlStatement();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_backing = Backing::Closed;
}

std::string GameNetworkStore::lastError() const { return m_db ? sqlite3_errmsg(m_db) : "it cannot be opened"; }

bool GameNetworkStore::openFile(const std::string& path, std::string& error)
{
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    if (sqlite3_open_v2(path.c_str(), &m_db, flags, nullptr) != SQLITE_OK) {
        error = lastError();
        return false;
    }
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, busyTimeoutMilliseconds);
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        error = "it is read-only";
        return false;
    }
    // Look before changing anything: a file from a newer version, or one
    // that is not a database at all, must stay exactly as it is.
    if (!checkSchemaVersion(error))
        return false;
    // WAL keeps each write cheap and lets readers in while we write. A file
    // system without WAL support answers with another mode; that still works.
    SqlStatement journal(m_db, "PRAGMA journal_mode = WAL");
    if (!journal.isValid() || (!journal.step() && journal.resultCode() != SQLITE_DONE)) {
        error = lastError();
        return false;
    }
    journal.reset();
    // Commits reach the disk at the next checkpoint, which entering the
    // background forces; a crash of the program itself loses nothing.
    if (!runFixed(m_db, "PRAGMA synchronous = NORMAL")) {
        error = lastError();
        return false;
    }
    return true;
}

bool GameNetworkStore::prepareSchema(std::string& error)
{
    if (!migrate(error))
        return false;
    return prepareStatements(error);
}

std::optional<int64_t> GameNetworkStore::checkSchemaVersion(std::string& error)
{
    SqlStatement versionQuery(m_db, "PRAGMA user_version");
    if (!versionQuery.isValid() || !versionQuery.step()) {
        error = lastError();
        return std::nullopt;
    }
    int64_t version = versionQuery.int64At(0);
    versionQuery.reset();
    if (version < 0 || version > schemaVersion) {
        error = "it was written by a newer version (schema " + std::to_string(version) + ")";
        return std::nullopt;
    }
    return version;
}

bool GameNetworkStore::migrate(std::string& error)
{
    auto version = checkSchemaVersion(error);
    if (!version)
        return false;
    for (auto step = static_cast<size_t>(*version); step < migrations().size(); ++step) {
        if (!runFixed(m_db, "BEGIN IMMEDIATE")) {
            error = lastError();
            return false;
        }
        for (auto sql : migrations()[step].statements) {
            if (!runFixed(m_db, sql)) {
                error = lastError();
                runFixed(m_db, "ROLLBACK");
                return false;
            }
        }
        if (!runFixed(m_db, "COMMIT")) {
            error = lastError();
            runFixed(m_db, "ROLLBACK");
            return false;
        }
    }
    return true;
}

bool GameNetworkStore::prepareStatements(std::string& error)
{
    struct Entry {
        SqlStatement* statement;
        std::string_view sql;
    };
    const Entry entries[] = {
        { &m_insertScore, "INSERT INTO scores (leaderboard, score, player, posted_at) VALUES (?1, ?2, ?3, ?4)" },
        { &m_bestScores,
            "SELECT leaderboard, score, player, posted_at FROM scores WHERE leaderboard = ?1"
            " ORDER BY score DESC, id ASC LIMIT ?2" },
        { &m_scoreHistory,
            "SELECT leaderboard, score, player, posted_at FROM scores WHERE leaderboard = ?1 ORDER BY id ASC" },
        { &m_scoreCount, "SELECT count(*) FROM scores WHERE leaderboard = ?1" },
        { &m_leaderboardIds, "SELECT DISTINCT leaderboard FROM scores ORDER BY leaderboard" },
        { &m_selectAchievement,
            "SELECT achievement, percent, completed_at, updated_at FROM achievements WHERE achievement = ?1" },
        { &m_upsertAchievement,
            "INSERT INTO achievements (achievement, percent, completed_at, updated_at)"
            " VALUES (?1, ?2, CASE WHEN ?2 >= 100 THEN ?3 END, ?3)"
            " ON CONFLICT (achievement) DO UPDATE SET"
            " percent = max(percent, excluded.percent),"
            " completed_at = coalesce(completed_at, excluded.completed_at),"
            " updated_at = excluded.updated_at" },
        { &m_allAchievements,
            "SELECT achievement, percent, completed_at, updated_at FROM achievements ORDER BY achievement" },
        { &m_begin, "BEGIN IMMEDIATE" },
        { &m_commit, "COMMIT" },
        { &m_rollback, "ROLLBACK" },
    };
    for (const auto& entry : entries) {
        *entry.statement = SqlStatement(m_db, entry.sql);
        if (!entry.statement->isValid()) {
            error = lastError();
            return false;
        }
    }
    return true;
}

void GameNetworkStore::fallBackToMemory(const std::string& reason)
{
    if (!m_reportedFailure) {
        kit::Log::write("Game network: cannot use the score database " + m_path + " (" + reason
            + "); scores and achievements are kept in memory until the program ends");
        m_reportedFailure = true;
    }
    sqlite3* source = m_db;
    m_db = nullptr;
    closeDatabase();

    sqlite3* memory = nullptr;
    if (sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(memory);
        sqlite3_close_v2(source);
        return;
    }
    // Keep what can still be read (a read-only or locked file), so the
    // dashboard goes on showing the player's history.
    bool copied = false;
    if (source) {
        if (auto* backup = sqlite3_backup_init(memory, "main", source, "main")) {
            copied = sqlite3_backup_step(backup, -1) == SQLITE_DONE;
            copied = sqlite3_backup_finish(backup) == SQLITE_OK && copied;
        }
        sqlite3_close_v2(source);
    }
    m_db = memory;
    std::string error;
    if (copied && prepareSchema(error)) {
        m_backing = Backing::Memory;
        return;
    }
    // The copy is of no use (not a database, a newer schema): start afresh.
    closeDatabase();
    openInMemory();
}

template<typename Operation> bool GameNetworkStore::withRetry(Operation&& operation)
{
    if (!isOpen())
        return false;
    m_failure.clear();
    if (operation())
        return true;
    if (m_backing != Backing::File)
        return false;
    fallBackToMemory(m_failure.empty() ? lastError() : m_failure);
    return isOpen() && operation();
}

bool GameNetworkStore::addScore(
    std::string_view leaderboardId, int64_t score, std::string_view player, int64_t postedAt)
{
    return withRetry([&] {
        m_insertScore.bind(1, leaderboardId).bind(2, score).bind(3, player).bind(4, postedAt);
        return m_insertScore.run();
    });
}

std::vector<ScoreRecord> GameNetworkStore::bestScores(std::string_view leaderboardId, int limit)
{
    std::vector<ScoreRecord> rows;
    withRetry([&] {
        rows.clear();
        m_bestScores.bind(1, leaderboardId).bind(2, static_cast<int64_t>(std::max(limit, 0)));
        while (m_bestScores.step())
            rows.push_back(scoreAt(m_bestScores));
        bool ok = m_bestScores.resultCode() == SQLITE_DONE;
        m_bestScores.reset();
        return ok;
    });
    return rows;
}

std::vector<ScoreRecord> GameNetworkStore::scoreHistory(std::string_view leaderboardId)
{
    std::vector<ScoreRecord> rows;
    withRetry([&] {
        rows.clear();
        m_scoreHistory.bind(1, leaderboardId);
        while (m_scoreHistory.step())
            rows.push_back(scoreAt(m_scoreHistory));
        bool ok = m_scoreHistory.resultCode() == SQLITE_DONE;
        m_scoreHistory.reset();
        return ok;
    });
    return rows;
}

int64_t GameNetworkStore::scoreCount(std::string_view leaderboardId)
{
    int64_t count = 0;
    withRetry([&] {
        m_scoreCount.bind(1, leaderboardId);
        bool ok = m_scoreCount.step();
        count = ok ? m_scoreCount.int64At(0) : 0;
        m_scoreCount.reset();
        return ok;
    });
    return count;
}

std::vector<std::string> GameNetworkStore::leaderboardIds()
{
    std::vector<std::string> ids;
    withRetry([&] {
        ids.clear();
        while (m_leaderboardIds.step())
            ids.push_back(m_leaderboardIds.textAt(0));
        bool ok = m_leaderboardIds.resultCode() == SQLITE_DONE;
        m_leaderboardIds.reset();
        return ok;
    });
    return ids;
}

GameNetworkStore::AwardOutcome GameNetworkStore::award(
    std::string_view achievementId, double percentComplete, int64_t when)
{
    if (std::isnan(percentComplete))
        return AwardOutcome::Failed;
    double percent = std::clamp(percentComplete, 0.0, 100.0);
    auto outcome = AwardOutcome::Failed;
    withRetry([&] {
        if (!m_begin.run())
            return false;
        bool wasComplete = false;
        m_selectAchievement.bind(1, achievementId);
        if (m_selectAchievement.step())
            wasComplete = !m_selectAchievement.isNull(2);
        bool readOk = m_selectAchievement.resultCode() == SQLITE_ROW || m_selectAchievement.resultCode() == SQLITE_DONE;
        m_selectAchievement.reset();
        if (readOk) {
            m_upsertAchievement.bind(1, achievementId).bind(2, percent).bind(3, when);
            if (m_upsertAchievement.run() && m_commit.run()) {
                outcome = !wasComplete && percent >= 100 ? AwardOutcome::FirstCompleted : AwardOutcome::Recorded;
                return true;
            }
        }
        // Keep the failing step's message for the log line, not ROLLBACK's.
        m_failure = lastError();
        m_rollback.run();
        return false;
    });
    return outcome;
}

std::optional<AchievementRecord> GameNetworkStore::achievement(std::string_view achievementId)
{
    std::optional<AchievementRecord> record;
    withRetry([&] {
        record.reset();
        m_selectAchievement.bind(1, achievementId);
        if (m_selectAchievement.step())
            record = achievementAt(m_selectAchievement);
        bool ok = m_selectAchievement.resultCode() == SQLITE_ROW || m_selectAchievement.resultCode() == SQLITE_DONE;
        m_selectAchievement.reset();
        return ok;
    });
    return record;
}

std::vector<AchievementRecord> GameNetworkStore::achievements()
{
    std::vector<AchievementRecord> rows;
    withRetry([&] {
        rows.clear();
        while (m_allAchievements.step())
            rows.push_back(achievementAt(m_allAchievements));
        bool ok = m_allAchievements.resultCode() == SQLITE_DONE;
        m_allAchievements.reset();
        return ok;
    });
    return rows;
}

bool GameNetworkStore::makeDurable()
{
    if (m_backing != Backing::File)
        return m_backing == Backing::Memory;
    SqlStatement checkpoint(m_db, "PRAGMA wal_checkpoint(TRUNCATE)");
    if (!checkpoint.isValid() || !checkpoint.step())
        return false;
    // The first column is 1 when a reader kept the checkpoint from finishing.
    bool complete = checkpoint.int64At(0) == 0;
    checkpoint.reset();
    return complete;
}

}
