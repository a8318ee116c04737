#include "NetworkTestSupport.h"
#include "network/GameNetworkStore.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>

using network::GameNetworkStore;
using networktest::LogCapture;
using networktest::RawDatabase;
using networktest::TempFolder;

namespace {

using Backing = GameNetworkStore::Backing;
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
    ASSERT_EQ(store.backing(), Backing::File);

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
    ASSERT_EQ(store.backing(), Backing::File);
    EXPECT_EQ(scoresOf(store.bestScores("471354", 10)), (std::vector<int64_t> { 640 }));
    EXPECT_EQ(store.achievement("450812")->completedAt, 6);
    EXPECT_EQ(store.achievement("450854")->percentComplete, 30);
    EXPECT_EQ(store.award("450812", 100, 8), Outcome::Recorded);
    EXPECT_TRUE(m_log.lines().empty());

    RawDatabase raw(databasePath());
    EXPECT_EQ(raw.rows("PRAGMA user_version"), (std::vector<std::string> { "1" }));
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

TEST_F(GameNetworkStoreTest, AFileThatIsNotADatabaseIsLeftAloneAndTheStoreGoesOnInMemory)
{
    const std::string garbage
        = "this is not a database\x01\x02\x03 but it is the player's file" + std::string(3000, 'x');
    networktest::writeFile(databasePath(), garbage);

    GameNetworkStore store;
    store.open(m_folder.path());
    EXPECT_EQ(store.backing(), Backing::Memory);
    EXPECT_TRUE(store.addScore("471354", 10, "Quillix", 1));
    EXPECT_EQ(store.award("450744", 100, 1), Outcome::FirstCompleted);
    EXPECT_EQ(scoresOf(store.bestScores("471354", 10)), (std::vector<int64_t> { 10 }));
    store.close();

    EXPECT_TRUE(networktest::readFile(databasePath()) == garbage) << "the file was changed";
    auto lines = m_log.linesContaining("in memory");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(databasePath()), std::string::npos);
    EXPECT_EQ(m_log.lines().size(), 1u);
}

TEST_F(GameNetworkStoreTest, AFolderThatCannotBeCreatedMeansMemory)
{
    // A plain file where a folder should be: no permission bits involved, so
    // this holds for every user, root included.
    networktest::writeFile(m_folder.file("blocker"), "file");
    GameNetworkStore store;
    store.open(m_folder.file("blocker") + "/Quillix");
    EXPECT_EQ(store.backing(), Backing::Memory);
    EXPECT_TRUE(store.addScore("471364", 77, "Quillix", 1));
    EXPECT_EQ(scoresOf(store.bestScores("471364", 10)), (std::vector<int64_t> { 77 }));
    EXPECT_EQ(m_log.linesContaining("in memory").size(), 1u);
}

TEST_F(GameNetworkStoreTest, AFileLockedByAnotherWriterKeepsItsScoresVisibleAndNewOnesGoToMemory)
{
    {
        GameNetworkStore store;
        store.open(m_folder.path());
        store.addScore("471384", 500, "Quillix", 1);
    }
    RawDatabase other(databasePath());
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));

    GameNetworkStore store;
    store.open(m_folder.path());
    EXPECT_TRUE(store.addScore("471384", 900, "Quillix", 2));
    EXPECT_EQ(store.backing(), Backing::Memory);
    EXPECT_EQ(scoresOf(store.bestScores("471384", 10)), (std::vector<int64_t> { 900, 500 }));
    EXPECT_EQ(store.award("450844", 100, 3), Outcome::FirstCompleted);
    EXPECT_EQ(m_log.linesContaining("in memory").size(), 1u);

    ASSERT_TRUE(other.exec("COMMIT"));
    EXPECT_EQ(other.rows("SELECT score FROM scores"), (std::vector<std::string> { "500" }));
}

TEST_F(GameNetworkStoreTest, AFileFromANewerVersionIsNotTouched)
{
    {
        RawDatabase newer(databasePath(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        ASSERT_TRUE(newer.exec("CREATE TABLE scores (something_else BLOB); PRAGMA user_version = 7"));
    }
    auto before = networktest::readFile(databasePath());

    GameNetworkStore store;
    store.open(m_folder.path());
    EXPECT_EQ(store.backing(), Backing::Memory);
    EXPECT_TRUE(store.addScore("471354", 1, "Quillix", 1));
    EXPECT_EQ(scoresOf(store.bestScores("471354", 10)), (std::vector<int64_t> { 1 }));
    store.close();

    EXPECT_TRUE(networktest::readFile(databasePath()) == before) << "the file was changed";
    EXPECT_EQ(m_log.linesContaining("newer version").size(), 1u);
}

}
