#include "NetworkTestSupport.h"
#include "network/GameNetworkStore.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <thread>

using network::GameNetworkStore;
using networktest::LogCapture;
using networktest::RawDatabase;
using networktest::TempFolder;

namespace {

using State = GameNetworkStore::State;
using Outcome = GameNetworkStore::AwardOutcome;

std::vector<int64_t> scoresOf(const std::vector<network::ScoreRecord>& records)
{
    std::vector<int64_t> scores;
    for (const auto& record : records)
        scores.push_back(record.score);
    return scores;
}

class GameNetworkStoreTest : public ::testing::Test {
protected:
    std::string databasePath() const { return m_folder.file(GameNetworkStore::fileName); }

    TempFolder m_folder;
    LogCapture m_log;
};

TEST_F(GameNetworkStoreTest, KeepsEveryScoreAndListsTheBestFirstWithTiesInPostingOrder)
{
    GameNetworkStore store;
    store.open(m_folder.path());
    ASSERT_EQ(store.state(), State::Writable);

    const int64_t posted[] = { 120, 4500, 0, 4500, 80, 9000, 15, 300, 300, 7, 2200, 61, 5 };
    int64_t when = 1000;
    for (auto score : posted)
        ASSERT_TRUE(store.addScore("471384", score, score == 4500 ? "first" : "Quillix", when++));
    store.addScore("471354", 99999, "Quillix", when++);

    auto best = store.bestScores("471384", 10);
    EXPECT_EQ(scoresOf(best), (std::vector<int64_t> { 9000, 4500, 4500, 2200, 300, 300, 120, 80, 61, 15 }));
    // Of the two 4500s, the one posted first ranks first.
    EXPECT_EQ(best[1].postedAt, 1001);
    EXPECT_EQ(best[2].postedAt, 1003);

    auto history = store.scoreHistory("471384");
    EXPECT_EQ(scoresOf(history), std::vector<int64_t>(std::begin(posted), std::end(posted)));
    EXPECT_EQ(history.front().player, "Quillix");
    EXPECT_EQ(history[1].player, "first");

    EXPECT_EQ(store.leaderboardIds(), (std::vector<std::string> { "471354", "471384" }));
    EXPECT_TRUE(store.bestScores("471364", 10).empty());
    EXPECT_TRUE(store.bestScores("471384", 0).empty());
}

TEST_F(GameNetworkStoreTest, StoresScoresExactlyAtTheEdgesOfTheirRange)
{
    const int64_t edges[]
        = { 0, -1, 1, std::numeric_limits<int32_t>::max(), int64_t(std::numeric_limits<int32_t>::max()) + 1,
              std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min() };
    GameNetworkStore store;
    store.open(m_folder.path());
    for (auto score : edges)
        ASSERT_TRUE(store.addScore("board", score, "Quillix", 1));
    EXPECT_EQ(scoresOf(store.scoreHistory("board")), std::vector<int64_t>(std::begin(edges), std::end(edges)));
    store.close();

    // Stored as integers, not as text or reals that would round the largest.
    RawDatabase raw(databasePath());
    EXPECT_EQ(raw.rows("SELECT typeof(score), score FROM scores WHERE score = 0"),
        (std::vector<std::string> { "integer|0" }));
    EXPECT_EQ(raw.rows("SELECT score FROM scores WHERE score = 9223372036854775807"),
        (std::vector<std::string> { "9223372036854775807" }));
}

TEST_F(GameNetworkStoreTest, HostileIdsAreStoredAndReadBackAsPlainText)
{
    const std::string ids[] = {
        "'); DROP TABLE scores;--",
        "\"; DELETE FROM achievements; --",
        "a'b\"c;d",
        "1 OR 1=1",
        "?1",
        "%s%n",
        std::string("nul\0byte", 8),
        "",
    };
    GameNetworkStore store;
    store.open(m_folder.path());
    for (const auto& id : ids) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(store.addScore(id, 42, id, 7));
        EXPECT_EQ(store.award(id, 100, 7), Outcome::FirstCompleted);
    }
    for (const auto& id : ids) {
        SCOPED_TRACE(id);
        auto best = store.bestScores(id, 10);
        ASSERT_EQ(best.size(), 1u);
        EXPECT_EQ(best[0].leaderboardId, id);
        EXPECT_EQ(best[0].player, id);
        auto record = store.achievement(id);
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->achievementId, id);
    }
    store.close();

    RawDatabase raw(databasePath());
    EXPECT_EQ(raw.rows("SELECT count(*) FROM scores"), (std::vector<std::string> { std::to_string(std::size(ids)) }));
    EXPECT_EQ(
        raw.rows("SELECT count(*) FROM achievements"), (std::vector<std::string> { std::to_string(std::size(ids)) }));
    EXPECT_EQ(raw.rows("SELECT DISTINCT typeof(leaderboard) FROM scores"), (std::vector<std::string> { "text" }));
}

TEST_F(GameNetworkStoreTest, CompletionIsClampedOnlyGrowsAndIsTimedTheFirstTimeItIsReached)
{
    struct Case {
        double percent;
        int64_t when;
        Outcome outcome;
        double stored;
        std::optional<int64_t> completedAt;
    };
    const Case steps[] = {
        { -20, 10, Outcome::Recorded, 0, std::nullopt },
        { 40, 11, Outcome::Recorded, 40, std::nullopt },
        { 25, 12, Outcome::Recorded, 40, std::nullopt }, // never goes back
        { std::nan(""), 13, Outcome::Failed, 40, std::nullopt },
        { 250, 14, Outcome::FirstCompleted, 100, 14 },
        { 100, 15, Outcome::Recorded, 100, 14 },
        { 0, 16, Outcome::Recorded, 100, 14 },
        { std::numeric_limits<double>::infinity(), 17, Outcome::Recorded, 100, 14 },
    };
    GameNetworkStore store;
    store.open(m_folder.path());
    for (const auto& step : steps) {
        SCOPED_TRACE(step.when);
        EXPECT_EQ(store.award("450744", step.percent, step.when), step.outcome);
        auto record = store.achievement("450744");
        ASSERT_TRUE(record.has_value());
        EXPECT_EQ(record->percentComplete, step.stored);
        EXPECT_EQ(record->completedAt, step.completedAt);
    }
    EXPECT_FALSE(store.achievement("450844").has_value());
    EXPECT_EQ(store.award("450844", 100, 20), Outcome::FirstCompleted);
    EXPECT_EQ(store.achievements().size(), 2u);
}

TEST_F(GameNetworkStoreTest, EverythingSurvivesClosingAndReopening)
{
    {
        GameNetworkStore store;
        store.open(m_folder.path());
        store.addScore("471354", 640, "Quillix", 5);
        store.award("450812", 100, 6);
        store.award("450854", 30, 7);
    }
    GameNetworkStore store;
    store.open(m_folder.path());
    ASSERT_EQ(store.state(), State::Writable);
    EXPECT_EQ(scoresOf(store.bestScores("471354", 10)), (std::vector<int64_t> { 640 }));
    EXPECT_EQ(store.achievement("450812")->completedAt, 6);
    EXPECT_EQ(store.achievement("450854")->percentComplete, 30);
    EXPECT_EQ(store.award("450812", 100, 8), Outcome::Recorded);
    EXPECT_TRUE(m_log.lines().empty());

    RawDatabase raw(databasePath());
    EXPECT_EQ(raw.rows("PRAGMA user_version"), (std::vector<std::string> { "2" }));
    EXPECT_EQ(raw.rows("PRAGMA journal_mode"), (std::vector<std::string> { "wal" }));
}

TEST_F(GameNetworkStoreTest, MakingDurablePutsEverythingInTheMainFile)
{
    GameNetworkStore store;
    store.open(m_folder.path());
    store.addScore("471374", 1234, "Quillix", 1);
    store.award("580842", 100, 2);
    ASSERT_TRUE(store.makeDurable());

    // A copy of the main file alone, without its write-ahead log, must hold
    // everything: nothing is left waiting in the log.
    TempFolder elsewhere;
    std::filesystem::copy_file(databasePath(), elsewhere.file("copy.sqlite"));
    RawDatabase copy(elsewhere.file("copy.sqlite"));
    EXPECT_EQ(copy.rows("SELECT leaderboard, score FROM scores"), (std::vector<std::string> { "471374|1234" }));
    EXPECT_EQ(
        copy.rows("SELECT achievement, completed_at FROM achievements"), (std::vector<std::string> { "580842|2" }));
}

// The files a damaged database was set aside as.
std::vector<std::string> setAsideFiles(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("gamenetwork.damaged-") && name.ends_with(".sqlite"))
            found.push_back(entry.path().string());
    }
    return found;
}

// Overwrites `length` bytes at `offset` with a pattern no page holds; an
// offset of npos means the whole page that holds `marker`.
void damage(const std::string& path, size_t offset, size_t length, const std::string& marker = {})
{
    std::string bytes = networktest::readFile(path);
    if (offset == std::string::npos) {
        size_t found = bytes.find(marker);
        ASSERT_NE(found, std::string::npos) << marker;
        offset = found / length * length;
    }
    ASSERT_LE(offset + length, bytes.size());
    for (size_t i = 0; i < length; ++i)
        bytes[offset + i] = static_cast<char>((i * 37 + 11) % 251);
    networktest::writeFile(path, bytes);
}

TEST_F(GameNetworkStoreTest, AFileThatIsNotADatabaseIsSetAsideWholeAndAFreshOneTakesOver)
{
    const std::string garbage
        = "this is not a database\x01\x02\x03 but it is the player's file" + std::string(3000, 'x');
    networktest::writeFile(databasePath(), garbage);

    GameNetworkStore store;
    ASSERT_EQ(store.open(m_folder.path()), State::Writable);
    EXPECT_TRUE(store.addScore("471354", 10, "Quillix", 1));
    EXPECT_EQ(store.award("450744", 100, 1), Outcome::FirstCompleted);
    auto repair = store.takeRepair();
    ASSERT_TRUE(repair.has_value());
    EXPECT_FALSE(store.takeRepair().has_value()) << "told once";
    store.close();

    auto aside = setAsideFiles(m_folder.path());
    ASSERT_EQ(aside, std::vector<std::string> { repair->setAsidePath });
    EXPECT_TRUE(networktest::readFile(aside[0]) == garbage) << "the set-aside file was changed";
    RawDatabase fresh(databasePath());
    EXPECT_EQ(fresh.rows("SELECT score FROM scores"), (std::vector<std::string> { "10" }));
    auto lines = m_log.linesContaining("set aside as " + aside[0]);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(m_log.lines().size(), 1u);
}

TEST_F(GameNetworkStoreTest, ADamagedDatabaseIsSetAsideAndWhatCanBeReadIsCarriedOver)
{
    // Enough scores for many pages, all in the main file; then one page in
    // the middle of the scores table is overwritten, or the header is.
    const int64_t games = 600;
    auto fill = [&] {
        GameNetworkStore store;
        store.open(m_folder.path());
        for (int64_t i = 0; i < games; ++i) {
            std::string player = "player-" + std::to_string(1000 + i);
            ASSERT_TRUE(store.addScore("471354", 1000 + i, player, i));
        }
        store.award("450812", 100, 7);
        ASSERT_TRUE(store.makeDurable());
    };
    struct Case {
        const char* name;
        size_t offset;
        size_t length;
        // How many scores come back: the damaged page's are lost.
        int64_t least;
        int64_t most;
    };
    const Case cases[] = {
        { "the page of the 300th score", std::string::npos, 4096, games * 3 / 4, games - 1 },
        { "the header", 0, 100, games, games },
        { "the header's magic and page size", 0, 18, games, games },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_folder.path());
        std::filesystem::create_directories(m_folder.path());
        fill();
        damage(databasePath(), c.offset, c.length, "player-1300");
        const std::string damaged = networktest::readFile(databasePath());

        GameNetworkStore store;
        ASSERT_EQ(store.open(m_folder.path()), State::Writable);
        auto repair = store.takeRepair();
        ASSERT_TRUE(repair.has_value());
        EXPECT_GE(repair->scoresCarriedOver, c.least);
        EXPECT_LE(repair->scoresCarriedOver, c.most);
        EXPECT_EQ(repair->achievementsCarriedOver, 1);
        // The carried-over history and new scores go on together.
        EXPECT_TRUE(store.addScore("471354", 5, "Quillix", 9999));
        auto history = store.scoreHistory("471354");
        EXPECT_EQ(static_cast<int64_t>(history.size()), repair->scoresCarriedOver + 1);
        EXPECT_EQ(history.front().score, 1000) << "the first page is read";
        EXPECT_EQ(history[history.size() - 2].score, 1000 + games - 1) << "the last page is read";
        EXPECT_EQ(history.back().score, 5);
        EXPECT_EQ(store.achievement("450812")->completedAt, 7);
        store.close();

        auto aside = setAsideFiles(m_folder.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(networktest::readFile(aside[0]) == damaged) << "the set-aside file was changed";
        RawDatabase fresh(databasePath());
        EXPECT_EQ(fresh.rows("PRAGMA quick_check"), (std::vector<std::string> { "ok" }));
    }
}

TEST_F(GameNetworkStoreTest, ScoresStillInTheWriteAheadLogAreCarriedOverFromADamagedFile)
{
    // A session that was killed: its scores are in the log, not yet in the
    // main file, whose header is then damaged.
    {
        GameNetworkStore store;
        store.open(m_folder.path());
        store.addScore("471364", 1, "Quillix", 1);
        ASSERT_TRUE(store.makeDurable());
        for (int64_t score = 2; score <= 40; ++score)
            store.addScore("471364", score, "Quillix", score);
        std::filesystem::copy_file(databasePath(), databasePath() + ".copy");
        std::filesystem::copy_file(databasePath() + "-wal", databasePath() + ".copy-wal");
    }
    std::filesystem::rename(databasePath() + ".copy", databasePath());
    std::filesystem::rename(databasePath() + ".copy-wal", databasePath() + "-wal");
    damage(databasePath(), 0, 100);
    const std::string damaged = networktest::readFile(databasePath());
    const std::string log = networktest::readFile(databasePath() + "-wal");
    ASSERT_GT(log.size(), 4096u * 10);

    GameNetworkStore store;
    ASSERT_EQ(store.open(m_folder.path()), State::Writable);
    EXPECT_EQ(store.scoreCount("471364"), 40);
    store.close();
    // The log went aside with its file, neither folded into the other nor
    // taken by the fresh file.
    auto aside = setAsideFiles(m_folder.path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_TRUE(networktest::readFile(aside[0]) == damaged) << "the set-aside file was changed";
    EXPECT_TRUE(networktest::readFile(aside[0] + "-wal") == log) << "the set-aside log was changed";
    EXPECT_FALSE(
        std::filesystem::exists(databasePath() + "-wal") && networktest::readFile(databasePath() + "-wal") == log);
}

TEST_F(GameNetworkStoreTest, WritesEitherAllGoInOrNoneAndAWriteIdIsStoredOnce)
{
    GameNetworkStore store;
    store.open(m_folder.path());
    auto first = network::StoreWrite::forScore("471354", 300, "Quillix", 1);
    auto second = network::StoreWrite::forScore("471354", 200, "Quillix", 2);
    auto award = network::StoreWrite::forAward("450744", 100, 3);
    const network::StoreWrite batch[] = { first, second, award };
    ASSERT_TRUE(store.write(batch));
    // Replayed, as after a crash between the store and the journal.
    ASSERT_TRUE(store.write(batch));
    EXPECT_EQ(scoresOf(store.scoreHistory("471354")), (std::vector<int64_t> { 300, 200 }));

    // A later replay of an older award does not move the completion later.
    auto older = network::StoreWrite::forAward("450744", 100, 2);
    ASSERT_TRUE(store.write({ &older, 1 }));
    EXPECT_EQ(store.achievement("450744")->completedAt, 2);

    // A batch that fails part-way leaves nothing behind.
    RawDatabase raw(databasePath());
    ASSERT_TRUE(raw.exec("CREATE TRIGGER no_zero BEFORE INSERT ON scores WHEN NEW.score = 0"
                         " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const network::StoreWrite failing[] = { network::StoreWrite::forScore("471354", 50, "Quillix", 4),
        network::StoreWrite::forScore("471354", 0, "Quillix", 5) };
    EXPECT_FALSE(store.write(failing));
    EXPECT_NE(store.problem().find("refused"), std::string::npos) << store.problem();
    store.open(m_folder.path());
    EXPECT_EQ(scoresOf(store.scoreHistory("471354")), (std::vector<int64_t> { 300, 200 }));
}

TEST_F(GameNetworkStoreTest, AWriteNamesTheAwardsItCompletedForTheFirstTime)
{
    GameNetworkStore store;
    EXPECT_FALSE(store.isCompleted("450744").has_value()) << "a closed store cannot tell";
    store.open(m_folder.path());
    EXPECT_EQ(store.isCompleted("450744"), false);
    EXPECT_EQ(store.award("450744", 100, 1), Outcome::FirstCompleted);
    EXPECT_EQ(store.isCompleted("450744"), true);
    // Another copy of the game completes this one while ours waits.
    RawDatabase other(databasePath());
    ASSERT_TRUE(other.exec("INSERT INTO achievements VALUES ('580822', 100, 2, 2)"));

    using network::StoreWrite;
    const StoreWrite batch[] = {
        StoreWrite::forAward("450744", 100, 3), // held already
        StoreWrite::forAward("580822", 100, 3), // completed by the other copy
        StoreWrite::forAward("450844", 50, 3), // not complete
        StoreWrite::forAward("450854", 100, 3), // new
        StoreWrite::forAward("450854", 100, 4), // new, but not twice
        StoreWrite::forScore("471354", 100, "Quillix", 3),
    };
    std::set<std::string> first { "left over" };
    ASSERT_TRUE(store.write(batch, 250, &first));
    EXPECT_EQ(first, std::set<std::string> { batch[3].writeId });

    // A write that does not go in names none.
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
    const StoreWrite blocked[] = { StoreWrite::forAward("450864", 100, 5) };
    EXPECT_FALSE(store.write(blocked, 20, &first));
    EXPECT_EQ(first, std::set<std::string> { batch[3].writeId });
    ASSERT_TRUE(other.exec("COMMIT"));
    EXPECT_TRUE(store.write(blocked, 250, &first));
    EXPECT_EQ(first, std::set<std::string> { blocked[0].writeId });
}

TEST_F(GameNetworkStoreTest, AFileLockedByAnotherWriterIsReadButNotWrittenUntilTheLockIsGone)
{
    {
        GameNetworkStore store;
        store.open(m_folder.path());
        store.addScore("471384", 500, "Quillix", 1);
    }
    RawDatabase other(databasePath());
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));

    GameNetworkStore store;
    ASSERT_EQ(store.open(m_folder.path(), 10), State::Writable);
    auto write = network::StoreWrite::forScore("471384", 900, "Quillix", 2);
    EXPECT_FALSE(store.write({ &write, 1 }, 10));
    EXPECT_NE(store.problem().find("locked"), std::string::npos) << store.problem();
    EXPECT_EQ(scoresOf(store.bestScores("471384", 10)), (std::vector<int64_t> { 500 }));

    ASSERT_TRUE(other.exec("COMMIT"));
    EXPECT_TRUE(store.write({ &write, 1 }, 10));
    EXPECT_EQ(scoresOf(store.bestScores("471384", 10)), (std::vector<int64_t> { 900, 500 }));
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(GameNetworkStoreTest, TablesAreMadeUnderTheWriteLockAndAnOldFileIsMigrated)
{
    // A first-version file, as an earlier build left it.
    {
        RawDatabase old(databasePath(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ASSERT_TRUE(
            old.exec("PRAGMA journal_mode = WAL;"
                     "CREATE TABLE scores (id INTEGER PRIMARY KEY, leaderboard TEXT NOT NULL,"
                     " score INTEGER NOT NULL, player TEXT NOT NULL, posted_at INTEGER NOT NULL);"
                     "CREATE INDEX scores_by_board ON scores (leaderboard, score DESC, id);"
                     "CREATE TABLE achievements (achievement TEXT PRIMARY KEY, percent REAL NOT NULL,"
                     " completed_at INTEGER, updated_at INTEGER NOT NULL);"
                     "INSERT INTO scores (leaderboard, score, player, posted_at) VALUES ('471354', 77, 'Quillix', 5);"
                     "PRAGMA user_version = 1"));
    }
    // While another program holds the write lock, the old file is read as it
    // is and nothing of it changes.
    RawDatabase other(databasePath());
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));
    GameNetworkStore store;
    EXPECT_EQ(store.open(m_folder.path(), 10), State::ReadOnly);
    EXPECT_EQ(scoresOf(store.scoreHistory("471354")), (std::vector<int64_t> { 77 }));
    EXPECT_FALSE(store.addScore("471354", 78, "Quillix", 6));
    EXPECT_EQ(other.rows("PRAGMA user_version"), (std::vector<std::string> { "1" }));
    ASSERT_TRUE(other.exec("COMMIT"));

    ASSERT_EQ(store.open(m_folder.path(), 10), State::Writable);
    EXPECT_TRUE(store.addScore("471354", 78, "Quillix", 6));
    EXPECT_EQ(scoresOf(store.scoreHistory("471354")), (std::vector<int64_t> { 77, 78 }));
    EXPECT_EQ(other.rows("PRAGMA user_version"), (std::vector<std::string> { "2" }));
}

TEST_F(GameNetworkStoreTest, TablesAnotherCopyMakesWhileThisOneWaitsForTheLockAreTakenAsTheyAre)
{
    // The tables as a copy of the game makes them, to make them again by hand.
    TempFolder elsewhere;
    {
        GameNetworkStore model;
        ASSERT_EQ(model.open(elsewhere.path()), State::Writable);
    }
    RawDatabase model(elsewhere.file(GameNetworkStore::fileName));
    auto schema = model.rows("SELECT sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid");
    ASSERT_FALSE(schema.empty());

    // The other copy has the fresh file's write lock and is about to make
    // the tables when this one opens it.
    RawDatabase other(databasePath(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    ASSERT_TRUE(other.exec("PRAGMA journal_mode = WAL"));
    ASSERT_TRUE(other.exec("BEGIN IMMEDIATE"));
    std::thread otherCopy([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        for (const auto& sql : schema)
            EXPECT_TRUE(other.exec(sql)) << sql;
        EXPECT_TRUE(other.exec("PRAGMA user_version = 2; COMMIT"));
    });
    GameNetworkStore store;
    auto state = store.open(m_folder.path(), 5000);
    otherCopy.join();
    EXPECT_EQ(state, State::Writable) << store.problem();
    EXPECT_TRUE(store.addScore("471354", 5, "Quillix", 1));
    EXPECT_EQ(
        other.rows("SELECT count(*) FROM sqlite_master WHERE type = 'table'"), (std::vector<std::string> { "2" }));
}

TEST_F(GameNetworkStoreTest, WhereNothingCanBeOpenedTheStoreSaysWhyAndWritesNothing)
{
    // A plain file where a folder should be: no permission bits involved, so
    // this holds for every user, root included.
    networktest::writeFile(m_folder.file("blocker"), "file");
    GameNetworkStore store;
    EXPECT_EQ(store.open(m_folder.file("blocker") + "/Quillix"), State::Unavailable);
    EXPECT_FALSE(store.addScore("471364", 77, "Quillix", 1));
    EXPECT_EQ(store.award("450744", 100, 1), Outcome::Failed);
    EXPECT_TRUE(store.bestScores("471364", 10).empty());
    EXPECT_NE(store.problem().find("folder"), std::string::npos) << store.problem();
    EXPECT_EQ(networktest::readFile(m_folder.file("blocker")), "file");
}

TEST_F(GameNetworkStoreTest, AFileFromANewerVersionIsNotTouched)
{
    {
        RawDatabase newer(databasePath(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ASSERT_TRUE(newer.exec("CREATE TABLE scores (something_else BLOB); PRAGMA user_version = 7"));
    }
    auto before = networktest::readFile(databasePath());

    GameNetworkStore store;
    EXPECT_EQ(store.open(m_folder.path()), State::Unavailable);
    EXPECT_FALSE(store.addScore("471354", 1, "Quillix", 1));
    EXPECT_NE(store.problem().find("newer version"), std::string::npos) << store.problem();
    store.close();

    EXPECT_TRUE(networktest::readFile(databasePath()) == before) << "the file was changed";
    EXPECT_TRUE(setAsideFiles(m_folder.path()).empty());
}

}
