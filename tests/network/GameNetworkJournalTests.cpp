#include "NetworkTestSupport.h"
#include "network/GameNetworkJournal.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <sched.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

using network::GameNetworkJournal;
using network::StoreWrite;
using networktest::LogCapture;
using networktest::TempFolder;

namespace {

class GameNetworkJournalTest : public ::testing::Test {
protected:
    void SetUp() override { m_journal.setFolder(m_folder.path()); }

    TempFolder m_folder;
    LogCapture m_log;
    GameNetworkJournal m_journal;
};

TEST_F(GameNetworkJournalTest, EveryWriteComesBackExactlyWhateverItsTexts)
{
    const std::string texts[] = {
        "471354",
        "'); DROP TABLE scores;--",
        "\"quoted\" \\ back\\slash",
        std::string("nul\0byte", 8),
        "caf\xc3\xa9",
        "not UTF-8 \xff\xfe",
        "\xc3",
        "surrogate \xed\xa0\x80",
        "overlong \xc0\xaf",
        "past the last code point \xf4\x90\x80\x80",
        "",
    };
    std::vector<StoreWrite> writes;
    for (const auto& text : texts) {
        writes.push_back(StoreWrite::forScore(text, -7, text, 1'800'000'000));
        writes.push_back(StoreWrite::forAward(text, 42.5, 1'800'000'001));
    }
    writes.push_back(StoreWrite::forScore("471354", std::numeric_limits<int64_t>::max(), "Quillix", 0));
    writes.push_back(StoreWrite::forScore("471354", std::numeric_limits<int64_t>::min(), "Quillix", -1));
    writes.push_back(StoreWrite::forAward("450744", 100, 5));

    auto decoded = GameNetworkJournal::decode(GameNetworkJournal::encode(writes));
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, writes);

    ASSERT_TRUE(m_journal.add(writes));
    EXPECT_EQ(m_journal.load(), writes);
}

TEST_F(GameNetworkJournalTest, AddKeepsWhatIsThereOnceAndRemoveDropsOnlyWhatWasWritten)
{
    auto a = StoreWrite::forScore("471354", 1, "Quillix", 1);
    auto b = StoreWrite::forScore("471354", 2, "Quillix", 2);
    auto c = StoreWrite::forAward("450744", 100, 3);
    ASSERT_TRUE(m_journal.add(std::vector<StoreWrite> { a, b }));
    // Another copy adds its own, and one it already saw.
    ASSERT_TRUE(m_journal.add(std::vector<StoreWrite> { b, c }));
    EXPECT_EQ(m_journal.load(), (std::vector<StoreWrite> { a, b, c }));

    ASSERT_TRUE(m_journal.remove({ a.writeId, c.writeId }));
    EXPECT_EQ(m_journal.load(), (std::vector<StoreWrite> { b }));
    ASSERT_TRUE(m_journal.remove({ b.writeId }));
    EXPECT_FALSE(m_journal.exists()) << "an empty journal is no file";
    EXPECT_TRUE(m_log.lines().empty());
}

TEST_F(GameNetworkJournalTest, AJournalThatCannotBeReadIsSetAsideAndNeverTakenForWrites)
{
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        { "not JSON", "{ not json" },
        { "another version", R"({ "version": 2, "writes": [] })" },
        { "a write without its id",
            R"({ "version": 1, "writes": [ { "kind": "score", "at": 1, "leaderboard": "1", "score": 1, "player": "p" } ] })" },
        { "a score that is no integer",
            R"({ "version": 1, "writes": [ { "id": "x", "kind": "score", "at": 1, "leaderboard": "1", "score": 1.5, "player": "p" } ] })" },
        { "an unknown kind", R"({ "version": 1, "writes": [ { "id": "x", "kind": "bonus", "at": 1 } ] })" },
        { "bad hexadecimal",
            R"({ "version": 1, "writes": [ { "id": { "bytes": "zz" }, "kind": "award", "at": 1, "achievement": "a", "percent": 1 } ] })" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(m_folder.path());
        std::filesystem::create_directories(m_folder.path());
        networktest::writeFile(m_journal.path(), c.text);
        size_t lines = m_log.lines().size();

        EXPECT_TRUE(m_journal.load().empty());
        EXPECT_FALSE(m_journal.exists());
        EXPECT_TRUE(m_journal.takeSetAside());
        ASSERT_EQ(m_log.lines().size(), lines + 1);
        EXPECT_NE(m_log.lines().back().find("set aside as"), std::string::npos) << m_log.lines().back();
        bool kept = false;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder.path()))
            kept = kept || networktest::readFile(entry.path().string()) == c.text;
        EXPECT_TRUE(kept) << "the unreadable journal is gone";

        // And a write after it starts a journal of its own.
        auto write = StoreWrite::forScore("471354", 3, "Quillix", 3);
        ASSERT_TRUE(m_journal.add({ &write, 1 }));
        EXPECT_EQ(m_journal.load(), std::vector<StoreWrite> { write });
    }
}

TEST_F(GameNetworkJournalTest, EntriesThatCannotBeReadSetTheFileAsideAndTheOthersGoOn)
{
    auto a = StoreWrite::forScore("471354", 1, "Quillix", 1);
    auto b = StoreWrite::forScore("471354", 2, "Quillix", 2);
    auto c = StoreWrite::forAward("450744", 100, 3);
    auto d = StoreWrite::forScore("471354", 4, "Quillix", 4);
    std::string text = GameNetworkJournal::encode(std::vector<StoreWrite> { a, b, c, d });
    // One field of b, and d of a kind no version knows.
    auto replaceAfter = [&](const std::string& marker, const std::string& from, const std::string& to) {
        auto at = text.find(from, text.find(marker));
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    replaceAfter(b.writeId, "\"score\": 2", "\"score\": \"hundred\"");
    replaceAfter(d.writeId, "\"kind\": \"score\"", "\"kind\": \"bonus\"");
    networktest::writeFile(m_journal.path(), text);

    EXPECT_FALSE(GameNetworkJournal::decode(text).has_value());
    auto entries = GameNetworkJournal::decodeEntries(text);
    ASSERT_TRUE(entries.has_value());
    EXPECT_EQ(entries->writes, (std::vector<StoreWrite> { a, c }));
    EXPECT_EQ(entries->unreadable, 2u);

    bool inFile = false;
    EXPECT_EQ(m_journal.load(&inFile), (std::vector<StoreWrite> { a, c }));
    EXPECT_TRUE(inFile);
    EXPECT_TRUE(m_journal.takeSetAside());
    EXPECT_FALSE(m_journal.takeSetAside()) << "told once";
    ASSERT_EQ(m_log.lines().size(), 1u);
    EXPECT_NE(m_log.lines()[0].find("2 of the 4 entries"), std::string::npos) << m_log.lines()[0];
    // The file as it was, aside; the entries that read, in a journal again.
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder.path())) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("gamenetwork.damaged-") && name.ends_with(".pending")) {
            ++aside;
            EXPECT_EQ(networktest::readFile(entry.path().string()), text);
        }
    }
    EXPECT_EQ(aside, 1);
    EXPECT_EQ(GameNetworkJournal::decode(networktest::readFile(m_journal.path())), (std::vector<StoreWrite> { a, c }));
    EXPECT_EQ(m_journal.load(), (std::vector<StoreWrite> { a, c }));
    EXPECT_FALSE(m_journal.takeSetAside());
}

TEST_F(GameNetworkJournalTest, WhereTheFolderCannotBeWrittenAddSaysSo)
{
    // A plain file where the folder should be: no permission bits involved.
    networktest::writeFile(m_folder.file("blocker"), "file");
    GameNetworkJournal journal;
    journal.setFolder(m_folder.file("blocker"));
    auto write = StoreWrite::forScore("471354", 3, "Quillix", 3);
    EXPECT_FALSE(journal.add({ &write, 1 }));
    EXPECT_TRUE(journal.load().empty());
}

TEST_F(GameNetworkJournalTest, TheLeftoversOfKilledWritesAreRemovedEvenWithoutAJournal)
{
    networktest::writeFile(m_folder.file(".gamenetwork.pending.77.aBcDeF"), "{ \"version\": 1, \"wri");
    networktest::writeFile(m_folder.file(".gamenetwork.pendingX"), "not ours");
    m_journal.removeLeftovers();
    EXPECT_FALSE(std::filesystem::exists(m_folder.file(".gamenetwork.pending.77.aBcDeF")));
    EXPECT_TRUE(std::filesystem::exists(m_folder.file(".gamenetwork.pendingX")));
}

// A file system of its own, 64 KiB, in a mount namespace private to this
// process; not mounted where the machine does not allow it.
class TinyFileSystem {
public:
    explicit TinyFileSystem(const std::string& folder)
        : m_folder(folder)
    {
        static bool privateNamespace
            = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        std::filesystem::create_directories(folder);
        m_mounted = privateNamespace && ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
    }
    ~TinyFileSystem()
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }
    TinyFileSystem(const TinyFileSystem&) = delete;
    TinyFileSystem& operator=(const TinyFileSystem&) = delete;

    bool isMounted() const { return m_mounted; }
    // Takes every byte still free.
    void fill()
    {
        int fd = ::open((m_folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        std::string block(4096, 'f');
        while (::write(fd, block.data(), block.size()) > 0) { }
        while (::write(fd, block.data(), 1) > 0) { }
        ::close(fd);
        struct statvfs space { };
        ASSERT_EQ(::statvfs(m_folder.c_str(), &space), 0);
        ASSERT_EQ(space.f_bavail, 0u);
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    std::string m_folder;
    bool m_mounted { false };
};

std::vector<StoreWrite> gameEnd(int64_t score)
{
    return { StoreWrite::forAward("450744", 100, score), StoreWrite::forScore("471354", score, "Quillix", score),
        StoreWrite::forAward("580822", 100, score) };
}

TEST(GameNetworkJournalFullDisk, WithNoRoomForASecondCopyEveryEntryIsKeptOrTheFileIsAsItWas)
{
    struct Case {
        const char* name;
        // What the file holds when the disk fills; none, no file.
        std::vector<StoreWrite> before;
        std::vector<StoreWrite> added;
        bool kept;
        // Written in another layout than the game's own.
        bool laidOutOtherwise { false };
    };
    // A player's name that takes the entries past the page the file has.
    auto wide = StoreWrite::forScore("471354", 7, std::string(5000, 'w'), 7);
    auto first = gameEnd(2000);
    std::vector<StoreWrite> twoGames = first;
    auto second = gameEnd(2001);
    twoGames.insert(twoGames.end(), second.begin(), second.end());
    const Case cases[] = {
        { "a game's end after another", first, second, true },
        { "a third game's end", twoGames, gameEnd(2002), true },
        { "one of the entries there already", first, { first[2], gameEnd(2001)[0] }, true },
        { "entries past the file's last page", gameEnd(2000), { wide }, false },
        { "no journal yet", {}, gameEnd(2000), false },
        { "a journal laid out otherwise", first, second, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        LogCapture log;
        TinyFileSystem disk(folder.file("Quillix"));
        if (!disk.isMounted())
            GTEST_SKIP() << "this machine allows no mount";
        GameNetworkJournal journal;
        journal.setFolder(folder.file("Quillix"));
        if (c.laidOutOtherwise) {
            std::string spaced = GameNetworkJournal::encode(c.before);
            // As long as the game's own, other bytes.
            std::replace(spaced.begin(), spaced.end(), '\n', '\r');
            networktest::writeFile(journal.path(), spaced);
        } else if (!c.before.empty()) {
            ASSERT_TRUE(journal.add(c.before));
        }
        std::string text = c.before.empty() ? std::string() : networktest::readFile(journal.path());
        disk.fill();
        auto names = disk.names();

        EXPECT_EQ(journal.add(c.added), c.kept);
        std::vector<StoreWrite> expected = c.before;
        if (c.kept) {
            for (const auto& write : c.added) {
                if (std::find(expected.begin(), expected.end(), write) == expected.end())
                    expected.push_back(write);
            }
            // As a rewrite would have written it: today's reader takes it.
            EXPECT_EQ(networktest::readFile(journal.path()), GameNetworkJournal::encode(expected));
        } else if (!c.before.empty()) {
            EXPECT_EQ(networktest::readFile(journal.path()), text) << "a journal that did not take them is as it was";
        }
        EXPECT_EQ(disk.names(), names) << "no temporary is left, no file set aside";
        EXPECT_EQ(journal.load(), expected);
        EXPECT_FALSE(journal.takeSetAside());
    }
}

}
