#include "GameNetworkStore.h"

#include "GameNetworkSalvage.h"
#include "kit/AtomicFile.h"
#include "kit/Log.h"
#include "kit/Paths.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fcntl.h>
#include <random>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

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
        // Scores carry the id of the write that made them, so that a write
        // replayed from the journal is stored once.
        { {
            "ALTER TABLE scores ADD COLUMN write_id TEXT",
            "CREATE UNIQUE INDEX scores_by_write ON scores (write_id)",
            "PRAGMA user_version = 2",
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

bool isBusy(int code)
{
    int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool isDamage(int code)
{
    int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// SQLite makes the log and its index with the file's own mode, so a file
// that was read-only for a while leaves read-only companions behind, which
// would keep it read-only after its mode is back. Ours, beside a file we may
// write again: they get its mode.
void matchCompanionModes(const std::string& path)
{
    struct stat file { };
    if (::stat(path.c_str(), &file) != 0 || ::access(path.c_str(), W_OK) != 0)
        return;
    for (const char* suffix : { "-wal", "-shm" }) {
        std::string companion = path + suffix;
        struct stat info { };
        if (::stat(companion.c_str(), &info) == 0 && info.st_uid == ::geteuid()
            && ::access(companion.c_str(), W_OK) != 0)
            ::chmod(companion.c_str(), file.st_mode & 0777);
    }
}

// Takes a write lock on a range of the file as an open file description
// lock, which conflicts with SQLite's record locks in this process too.
bool lockRange(int fd, off_t start, off_t length)
{
    struct flock lock { };
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = length;
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// SQLite's shared-memory index takes up to 32 KiB at once, and stays when
// the open that made it fails: on a nearly full disk, the very room the
// journal needs. It holds nothing of its own, and goes as SQLite's last
// connection removes it: under the file's exclusive lock (the range of its
// shared locks, past the pending byte), so that nobody opens it meanwhile,
// and only when nobody uses it (every user holds a shared lock on its byte
// 128).
void releaseUnusedIndex(const std::string& path)
{
    constexpr off_t sharedFirst = 0x40000000 + 2;
    constexpr off_t sharedSize = 510;
    constexpr off_t indexInUse = 128;
    int file = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (file < 0)
        return;
    std::string index = path + "-shm";
    if (lockRange(file, sharedFirst, sharedSize)) {
        int fd = ::open(index.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0) {
            if (lockRange(fd, indexInUse, 1))
                ::unlink(index.c_str());
            ::close(fd);
        }
    }
    ::close(file);
}

bool exists(const std::string& path)
{
    struct stat info { };
    return ::lstat(path.c_str(), &info) == 0;
}

}

StoreWrite StoreWrite::forScore(std::string leaderboardId, int64_t score, std::string player, int64_t postedAt)
{
    StoreWrite write;
    write.kind = Kind::Score;
    write.writeId = newWriteId();
    write.target = std::move(leaderboardId);
    write.score = score;
    write.player = std::move(player);
    write.at = postedAt;
    return write;
}

StoreWrite StoreWrite::forAward(std::string achievementId, double percent, int64_t when)
{
    StoreWrite write;
    write.kind = Kind::Award;
    write.writeId = newWriteId();
    write.target = std::move(achievementId);
    write.percent = std::isnan(percent) ? 0 : std::clamp(percent, 0.0, 100.0);
    write.at = when;
    return write;
}

std::string StoreWrite::newWriteId()
{
    static std::random_device device;
    static const char digits[] = "0123456789abcdef";
    std::string id;
    for (int word = 0; word < 4; ++word) {
        uint32_t bits = device();
        for (int i = 0; i < 8; ++i, bits >>= 4)
            id += digits[bits & 0xf];
    }
    return id;
}

GameNetworkStore::~GameNetworkStore() { close(); }

void GameNetworkStore::close()
{
    closeDatabase();
    m_state = State::Closed;
}

void GameNetworkStore::closeDatabase()
{
    for (auto* statement :
        { &m_insertScore, &m_bestScores, &m_scoreHistory, &m_scoreCount, &m_leaderboardIds, &m_selectAchievement,
            &m_upsertAchievement, &m_allAchievements, &m_containsScore, &m_begin, &m_commit, &m_rollback })
        *statement = SqlStatement();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

std::string GameNetworkStore::lastError() const { return m_db ? sqlite3_errmsg(m_db) : "it cannot be opened"; }

std::optional<GameNetworkStore::Repair> GameNetworkStore::takeRepair() { return std::exchange(m_repair, std::nullopt); }

GameNetworkStore::State GameNetworkStore::fail(State state, std::string problem)
{
    if (state == State::Unavailable)
        closeDatabase();
    m_problem = std::move(problem);
    m_state = state;
    return state;
}

GameNetworkStore::State GameNetworkStore::open(const std::string& folder, int waitMilliseconds)
{
    closeDatabase();
    if (folder != m_folder)
        m_checked = false;
    m_folder = folder;
    m_path = folder + "/" + fileName;
    m_problem.clear();
    if (!kit::Paths::ensureDirectory(folder))
        return fail(State::Unavailable, "its folder cannot be created");
    bool hadIndex = exists(m_path + "-shm");
    auto state = openFile(waitMilliseconds);
    if (state == State::Unavailable && !hadIndex)
        releaseUnusedIndex(m_path);
    return state;
}

GameNetworkStore::State GameNetworkStore::openFile(int waitMilliseconds)
{
    // The file this connection looks at, so that a damaged one is set aside
    // only while it is still the one in place.
    auto opened = kit::AtomicFile::stampOf(m_path);
    matchCompanionModes(m_path);
    if (sqlite3_open_v2(m_path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        return fail(State::Unavailable, lastError());
    sqlite3_extended_result_codes(m_db, 1);
    sqlite3_busy_timeout(m_db, waitMilliseconds);
    bool readOnly = sqlite3_db_readonly(m_db, "main") == 1;

    if (!m_checked) {
        std::string reason;
        switch (check(reason)) {
        case Check::Sound:
            m_checked = true;
            break;
        case Check::Damaged:
            // Closing the last connection would fold the log into the
            // damaged file: both stay as they are.
            sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
            if (readOnly)
                return fail(State::Unavailable, "it is damaged (" + reason + ") and read-only");
            // Another copy of the game has set it aside and made a fresh one.
            if (auto now = kit::AtomicFile::stampOf(m_path);
                opened && now && (now->device != opened->device || now->inode != opened->inode)) {
                closeDatabase();
                return openFile(waitMilliseconds);
            }
            if (!setAsideAndRenew(reason, waitMilliseconds))
                return fail(State::Unavailable, "it is damaged (" + reason + ") and cannot be set aside");
            return m_state;
        case Check::NotNow:
            break;
        }
    }

    // Look before changing anything: a file from a newer version must stay
    // exactly as it is.
    auto version = readSchemaVersion();
    if (!version)
        return fail(State::Unavailable, lastError());
    if (*version < 0 || *version > schemaVersion)
        return fail(State::Unavailable, "it was written by a newer version (schema " + std::to_string(*version) + ")");
    if (readOnly) {
        if (*version == 0 || !prepareStatements(*version))
            return fail(State::Unavailable, "it is read-only");
        return fail(State::ReadOnly, "it is read-only");
    }
    // WAL keeps each write cheap and lets readers in while another copy
    // writes. A file system without WAL support answers with another mode;
    // that still works.
    SqlStatement journal(m_db, "PRAGMA journal_mode = WAL");
    bool journalSet = journal.isValid() && (journal.step() || journal.resultCode() == SQLITE_DONE);
    journal.reset();
    // Commits reach the disk at the next checkpoint, which entering the
    // background forces; a crash of the program itself loses nothing.
    if (!journalSet || !runFixed(m_db, "PRAGMA synchronous = NORMAL") || !migrate(waitMilliseconds)) {
        std::string why = lastError();
        version = readSchemaVersion();
        if (version && *version > 0 && prepareStatements(*version))
            return fail(State::ReadOnly, why);
        return fail(State::Unavailable, why);
    }
    if (!prepareStatements(schemaVersion))
        return fail(State::Unavailable, lastError());
    m_state = State::Writable;
    return m_state;
}

GameNetworkStore::Check GameNetworkStore::check(std::string& reason)
{
    SqlStatement check(m_db, "PRAGMA quick_check(1)");
    int code = check.resultCode();
    if (check.isValid() && check.step()) {
        std::string verdict = check.textAt(0);
        check.reset();
        if (verdict == "ok")
            return Check::Sound;
        reason = verdict;
        return Check::Damaged;
    }
    if (check.isValid())
        code = check.resultCode();
    if (isDamage(code)) {
        reason = lastError();
        return Check::Damaged;
    }
    return Check::NotNow;
}

bool GameNetworkStore::setAsideAndRenew(const std::string& reason, int waitMilliseconds)
{
    closeDatabase();
    auto setAside = GameNetworkSalvage::setAside(m_path);
    if (!setAside)
        return false;
    auto salvaged = GameNetworkSalvage::read(*setAside);
    Repair repair { reason, *setAside, 0, 0 };
    m_checked = true;
    if (openFile(waitMilliseconds) == State::Writable && m_begin.run()) {
        // Row by row: a row the damage made twice is taken once, and a row
        // that will not go in does not keep the others out.
        SqlStatement insert(m_db,
            "INSERT OR IGNORE INTO scores (id, leaderboard, score, player, posted_at, write_id)"
            " VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
        for (const auto& score : salvaged.scores) {
            insert.bind(1, score.id)
                .bind(2, score.record.leaderboardId)
                .bind(3, score.record.score)
                .bind(4, score.record.player)
                .bind(5, score.record.postedAt);
            if (score.writeId)
                insert.bind(6, *score.writeId);
            if (insert.run())
                repair.scoresCarriedOver += sqlite3_changes(m_db);
        }
        for (const auto& award : salvaged.achievements) {
            m_upsertAchievement.bind(1, award.achievementId).bind(2, award.percentComplete).bind(3, award.updatedAt);
            if (award.completedAt)
                m_upsertAchievement.bind(4, *award.completedAt);
            if (m_upsertAchievement.run())
                ++repair.achievementsCarriedOver;
        }
        if (!m_commit.run()) {
            m_rollback.run();
            repair.scoresCarriedOver = 0;
            repair.achievementsCarriedOver = 0;
        }
    }
    kit::Log::write("Game network: the score database " + m_path + " is damaged (" + reason + "); set aside as "
        + *setAside + ", " + std::to_string(repair.scoresCarriedOver) + " scores and "
        + std::to_string(repair.achievementsCarriedOver) + " achievements carried over to a fresh one");
    m_repair = std::move(repair);
    return true;
}

std::optional<int64_t> GameNetworkStore::readSchemaVersion()
{
    SqlStatement versionQuery(m_db, "PRAGMA user_version");
    if (!versionQuery.isValid() || !versionQuery.step())
        return std::nullopt;
    int64_t version = versionQuery.int64At(0);
    versionQuery.reset();
    return version;
}

bool GameNetworkStore::migrate(int waitMilliseconds)
{
    auto version = readSchemaVersion();
    if (!version)
        return false;
    if (*version == schemaVersion)
        return true;
    // Under the write lock, and read again there: another copy starting at
    // the same moment may have made the tables already.
    sqlite3_busy_timeout(m_db, waitMilliseconds);
    if (!runFixed(m_db, "BEGIN IMMEDIATE"))
        return false;
    version = readSchemaVersion();
    if (!version || *version < 0 || *version > schemaVersion) {
        runFixed(m_db, "ROLLBACK");
        return false;
    }
    for (auto step = static_cast<size_t>(*version); step < migrations().size(); ++step) {
        for (auto sql : migrations()[step].statements) {
            if (!runFixed(m_db, sql)) {
                runFixed(m_db, "ROLLBACK");
                return false;
            }
        }
    }
    if (!runFixed(m_db, "COMMIT")) {
        runFixed(m_db, "ROLLBACK");
        return false;
    }
    return true;
}

bool GameNetworkStore::prepareStatements(int64_t version)
{
    struct Entry {
        SqlStatement* statement;
        std::string_view sql;
        int64_t since;
    };
    const Entry entries[] = {
        { &m_insertScore,
            "INSERT INTO scores (leaderboard, score, player, posted_at, write_id) VALUES (?1, ?2, ?3, ?4, ?5)"
            " ON CONFLICT (write_id) DO NOTHING",
            2 },
        { &m_bestScores,
            "SELECT leaderboard, score, player, posted_at FROM scores WHERE leaderboard = ?1"
            " ORDER BY score DESC, id ASC LIMIT ?2",
            1 },
        { &m_scoreHistory,
            "SELECT leaderboard, score, player, posted_at FROM scores WHERE leaderboard = ?1 ORDER BY id ASC", 1 },
        { &m_scoreCount, "SELECT count(*) FROM scores WHERE leaderboard = ?1", 1 },
        { &m_leaderboardIds, "SELECT DISTINCT leaderboard FROM scores ORDER BY leaderboard", 1 },
        { &m_selectAchievement,
            "SELECT achievement, percent, completed_at, updated_at FROM achievements WHERE achievement = ?1", 1 },
        // Replays and salvage may bring an older write after a newer one:
        // percent and dates keep the larger, the completion the earliest.
        { &m_upsertAchievement,
            "INSERT INTO achievements (achievement, percent, completed_at, updated_at)"
            " VALUES (?1, ?2, CASE WHEN ?4 IS NOT NULL THEN ?4 WHEN ?2 >= 100 THEN ?3 END, ?3)"
            " ON CONFLICT (achievement) DO UPDATE SET"
            " percent = max(percent, excluded.percent),"
            " completed_at = coalesce(min(completed_at, excluded.completed_at), completed_at, excluded.completed_at),"
            " updated_at = max(updated_at, excluded.updated_at)",
            1 },
        { &m_allAchievements,
            "SELECT achievement, percent, completed_at, updated_at FROM achievements ORDER BY achievement", 1 },
        { &m_containsScore, "SELECT 1 FROM scores WHERE write_id = ?1", 2 },
        { &m_begin, "BEGIN IMMEDIATE", 0 },
        { &m_commit, "COMMIT", 0 },
        { &m_rollback, "ROLLBACK", 0 },
    };
    for (const auto& entry : entries) {
        if (version < entry.since)
            continue;
        *entry.statement = SqlStatement(m_db, entry.sql);
        if (!entry.statement->isValid())
            return false;
    }
    return true;
}

void GameNetworkStore::afterFailure(int resultCode)
{
    if (isBusy(resultCode))
        return;
    // Looked at afresh by the next open(): a damaged file is then set aside,
    // a read-only one may have become writable.
    if (isDamage(resultCode))
        m_checked = false;
    closeDatabase();
    m_state = State::Closed;
}

bool GameNetworkStore::write(
    std::span<const StoreWrite> writes, int waitMilliseconds, std::set<std::string>* firstCompletions)
{
    if (m_state != State::Writable) {
        if (m_problem.empty())
            m_problem = "it is not open";
        return false;
    }
    if (writes.empty())
        return true;
    sqlite3_busy_timeout(m_db, waitMilliseconds);
    int failedCode = SQLITE_OK;
    auto failed = [&](const SqlStatement& statement) {
        failedCode = statement.resultCode();
        m_problem = lastError();
        return false;
    };
    std::set<std::string> completed;
    auto apply = [&] {
        if (!m_begin.run())
            return failed(m_begin);
        for (const auto& write : writes) {
            if (write.kind == StoreWrite::Kind::Score) {
                m_insertScore.bind(1, write.target)
                    .bind(2, write.score)
                    .bind(3, write.player)
                    .bind(4, write.at)
                    .bind(5, write.writeId);
                if (!m_insertScore.run())
                    return failed(m_insertScore);
            } else {
                // Read under the write lock: what another copy completed
                // meanwhile is not new.
                bool first = false;
                if (firstCompletions && write.percent >= 100) {
                    auto wasCompleted = isCompleted(write.target);
                    if (!wasCompleted)
                        return failed(m_selectAchievement);
                    first = !*wasCompleted;
                }
                m_upsertAchievement.bind(1, write.target).bind(2, write.percent).bind(3, write.at).bindNull(4);
                if (!m_upsertAchievement.run())
                    return failed(m_upsertAchievement);
                if (first)
                    completed.insert(write.writeId);
            }
        }
        if (!m_commit.run())
            return failed(m_commit);
        return true;
    };
    if (apply()) {
        m_problem.clear();
        if (firstCompletions)
            *firstCompletions = std::move(completed);
        return true;
    }
    m_rollback.run();
    afterFailure(failedCode);
    return false;
}

bool GameNetworkStore::addScore(
    std::string_view leaderboardId, int64_t score, std::string_view player, int64_t postedAt)
{
    StoreWrite one = StoreWrite::forScore(std::string(leaderboardId), score, std::string(player), postedAt);
    return write({ &one, 1 });
}

GameNetworkStore::AwardOutcome GameNetworkStore::award(
    std::string_view achievementId, double percentComplete, int64_t when)
{
    if (std::isnan(percentComplete))
        return AwardOutcome::Failed;
    auto before = achievement(achievementId);
    StoreWrite one = StoreWrite::forAward(std::string(achievementId), percentComplete, when);
    if (!write({ &one, 1 }))
        return AwardOutcome::Failed;
    bool wasComplete = before && before->completedAt;
    return !wasComplete && one.percent >= 100 ? AwardOutcome::FirstCompleted : AwardOutcome::Recorded;
}

std::vector<ScoreRecord> GameNetworkStore::bestScores(std::string_view leaderboardId, int limit)
{
    std::vector<ScoreRecord> rows;
    if (!isOpen())
        return rows;
    m_bestScores.bind(1, leaderboardId).bind(2, static_cast<int64_t>(std::max(limit, 0)));
    while (m_bestScores.step())
        rows.push_back(scoreAt(m_bestScores));
    m_bestScores.reset();
    return rows;
}

std::vector<ScoreRecord> GameNetworkStore::scoreHistory(std::string_view leaderboardId)
{
    std::vector<ScoreRecord> rows;
    if (!isOpen())
        return rows;
    m_scoreHistory.bind(1, leaderboardId);
    while (m_scoreHistory.step())
        rows.push_back(scoreAt(m_scoreHistory));
    m_scoreHistory.reset();
    return rows;
}

int64_t GameNetworkStore::scoreCount(std::string_view leaderboardId)
{
    if (!isOpen())
        return 0;
    m_scoreCount.bind(1, leaderboardId);
    int64_t count = m_scoreCount.step() ? m_scoreCount.int64At(0) : 0;
    m_scoreCount.reset();
    return count;
}

std::vector<std::string> GameNetworkStore::leaderboardIds()
{
    std::vector<std::string> ids;
    if (!isOpen())
        return ids;
    while (m_leaderboardIds.step())
        ids.push_back(m_leaderboardIds.textAt(0));
    m_leaderboardIds.reset();
    return ids;
}

std::optional<AchievementRecord> GameNetworkStore::achievement(std::string_view achievementId)
{
    std::optional<AchievementRecord> record;
    if (!isOpen())
        return record;
    m_selectAchievement.bind(1, achievementId);
    if (m_selectAchievement.step())
        record = achievementAt(m_selectAchievement);
    m_selectAchievement.reset();
    return record;
}

std::optional<bool> GameNetworkStore::isCompleted(std::string_view achievementId)
{
    if (!isOpen())
        return std::nullopt;
    m_selectAchievement.bind(1, achievementId);
    std::optional<bool> completed;
    if (m_selectAchievement.step())
        completed = !m_selectAchievement.isNull(2);
    else if (m_selectAchievement.resultCode() == SQLITE_DONE)
        completed = false;
    m_selectAchievement.reset();
    return completed;
}

std::vector<AchievementRecord> GameNetworkStore::achievements()
{
    std::vector<AchievementRecord> rows;
    if (!isOpen())
        return rows;
    while (m_allAchievements.step())
        rows.push_back(achievementAt(m_allAchievements));
    m_allAchievements.reset();
    return rows;
}

bool GameNetworkStore::containsScore(std::string_view writeId)
{
    if (!isOpen() || !m_containsScore.isValid())
        return false;
    m_containsScore.bind(1, writeId);
    bool found = m_containsScore.step();
    m_containsScore.reset();
    return found;
}

bool GameNetworkStore::makeDurable()
{
    if (m_state != State::Writable)
        return false;
    SqlStatement checkpoint(m_db, "PRAGMA wal_checkpoint(TRUNCATE)");
    if (!checkpoint.isValid() || !checkpoint.step())
        return false;
    // The first column is 1 when a reader kept the checkpoint from finishing.
    bool complete = checkpoint.int64At(0) == 0;
    checkpoint.reset();
    return complete;
}

}
