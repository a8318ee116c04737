#include "app/GameSettings.h"

#include "kit/KeyedArchive.h"
#include "kit/Log.h"
#include "kit/Paths.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using kit::KeyedArchive;

using Bytes = std::vector<uint8_t>;

Bytes readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void writeBytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes fixture(const std::string& name)
{
    Bytes bytes = readBytes(fs::path(QUILLIX_SOURCE_DIR) / "tests/fixtures" / name);
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

const GameStatistics phoneRecord { { "speed", 60.000004f }, { "attention", 80.0f }, { "reaction", 100.0f } };

TEST(GameSettings, StartsWithTheDefaultsOfAGameNotYetChosen)
{
    GameSettings settings;
    EXPECT_EQ(settings.gridSize(), 0);
    EXPECT_EQ(settings.steps(), 0);
    EXPECT_EQ(settings.totalTime(), 0);
    EXPECT_EQ(settings.perIncrement(), 0);
    EXPECT_EQ(settings.noRounds(), 15);
    EXPECT_EQ(settings.difficultyExtra(), 0);
    EXPECT_EQ(settings.noNos(), 2);
    // Absent, which is not the empty text (the empty text means "no leaderboard").
    EXPECT_FALSE(settings.highscoreCode().has_value());
    EXPECT_FALSE(settings.selectedDifficulty().has_value());
    ASSERT_TRUE(settings.previousScore().has_value());
    EXPECT_TRUE(settings.previousScore()->empty());
    EXPECT_TRUE(settings.availableFunctions().empty());
    EXPECT_TRUE(settings.soundOn());
}

// Each test gets a documents folder of its own, not yet created, and the log.
class GameSettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/quillix-settings-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        m_root = name;
        m_documents = m_root / "Quillix";
        kit::Paths::setDocumentsDirectory(m_documents.string());
        kit::Log::setSink([this](const std::string& line) { m_log.push_back(line); });
        if (const char* zone = std::getenv("TZ"))
            m_savedTimeZone = zone;
    }

    // 2023-11-14 22:13:20 UTC, two hours east of it: the next day, locally.
    static constexpr const char* fixedStamp = "20231115-001320";
    void fixTheClock()
    {
        ::setenv("TZ", "QQQ-2", 1);
        ::tzset();
        kit::AtomicFile::setClock([] { return timespec { 1700000000, 250000000 }; });
    }
    fs::path asidePath(const std::string& suffix = "") const
    {
        return m_documents / ("quillixData.damaged-" + std::string(fixedStamp) + suffix);
    }

    void TearDown() override
    {
        kit::AtomicFile::setClock({});
        if (m_savedTimeZone)
            ::setenv("TZ", m_savedTimeZone->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
        kit::Log::setSink({});
        kit::Paths::setDocumentsDirectory("");
        std::error_code error;
        fs::remove_all(m_root, error);
    }

    fs::path dataPath() const { return m_documents / "quillixData"; }

    void placeDataFile(const Bytes& bytes)
    {
        fs::create_directories(m_documents);
        writeBytes(dataPath(), bytes);
    }

    std::vector<std::string> folderContents() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_documents))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // What a fresh launch reads from the file.
    std::optional<GameStatistics> loadedRecord()
    {
        GameSettings settings;
        settings.loadData();
        return settings.previousScore();
    }

    // The "data" dictionary of the file as written.
    KeyedArchive::Dictionary writtenData()
    {
        auto decoded = KeyedArchive::decode(readBytes(dataPath()));
        EXPECT_EQ(decoded.error, KeyedArchive::Error::None);
        const KeyedArchive::Value* data = decoded.top.find("data");
        EXPECT_TRUE(data && data->dictionary());
        return data && data->dictionary() ? *data->dictionary() : KeyedArchive::Dictionary {};
    }

    fs::path m_root;
    fs::path m_documents;
    std::vector<std::string> m_log;
    std::optional<std::string> m_savedTimeZone;
};

TEST_F(GameSettingsFile, DataFilePathIsInTheDocumentsFolder)
{
    EXPECT_EQ(GameSettings::dataFilePath("quillixData"), dataPath().string());
}

TEST_F(GameSettingsFile, PreviousScoreAloneSurvivesARestart)
{
    GameSettings played;
    played.setPreviousScore(phoneRecord);
    played.setSoundOn(false);
    played.setGridSize(5);
    played.setHighscoreCode("471354");
    played.setAvailableFunctions({ "+", "-" });
    played.saveData();

    // The folder did not exist; the save made it, and left nothing else in it.
    EXPECT_EQ(folderContents(), std::vector<std::string> { "quillixData" });

    GameSettings next;
    next.loadData();
    EXPECT_EQ(next.previousScore(), phoneRecord);
    EXPECT_TRUE(next.soundOn());
    EXPECT_EQ(next.gridSize(), 0);
    EXPECT_FALSE(next.highscoreCode().has_value());
    EXPECT_TRUE(next.availableFunctions().empty());
    EXPECT_TRUE(m_log.empty());
}

TEST_F(GameSettingsFile, FirstLaunchHasAnEmptyRecordAndTheFirstSaveKeepsIt)
{
    GameSettings settings;
    settings.setPreviousScore(GameStatistics { { "speed", 3.0f } });
    settings.loadData();
    // No file: nothing changes, nothing is said.
    EXPECT_EQ(settings.previousScore(), (GameStatistics { { "speed", 3.0f } }));
    EXPECT_FALSE(fs::exists(m_documents));

    GameSettings firstLaunch;
    firstLaunch.loadData();
    firstLaunch.saveData();
    KeyedArchive::Dictionary data = writtenData();
    const KeyedArchive::Value* record = data.find("previousScore");
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, KeyedArchive::Value(KeyedArchive::Dictionary {}));
    EXPECT_EQ(loadedRecord(), GameStatistics {});
    EXPECT_TRUE(m_log.empty());
}

TEST_F(GameSettingsFile, ReadsWhatThePhoneWroteAndWritesItBack)
{
    struct Case {
        const char* file;
        std::optional<GameStatistics> record;
    };
    const Case cases[] = {
        { "phone_data.bin", phoneRecord },
        { "phone_empty_record.bin", GameStatistics {} },
        // An archive without "data", or a "data" without "previousScore":
        // the record is absent, and the next save writes an empty "data".
        { "no_data.bin", std::nullopt },
        { "phone_no_previous_score.bin", std::nullopt },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        m_log.clear();
        placeDataFile(fixture(c.file));
        GameSettings settings;
        settings.loadData();
        EXPECT_EQ(settings.previousScore(), c.record);

        settings.saveData();
        KeyedArchive::Dictionary data = writtenData();
        if (c.record)
            EXPECT_EQ(data.size(), 1u);
        else
            EXPECT_TRUE(data.empty());
        EXPECT_EQ(loadedRecord(), c.record);
        EXPECT_TRUE(m_log.empty());
    }
}

TEST_F(GameSettingsFile, LeavesOutRecordValuesThatAreNotPercentages)
{
    placeDataFile(fixture("mixed_record.bin"));
    GameSettings settings;
    settings.loadData();
    // An integer is a number too; a text, a flag or a real past the range of
    // a float is not kept.
    EXPECT_EQ(settings.previousScore(), (GameStatistics { { "speed", 42.5f }, { "reaction", 7.0f } }));
    ASSERT_EQ(m_log.size(), 1u);
    for (const char* key : { "attention", "flag", "huge" })
        EXPECT_NE(m_log[0].find(key), std::string::npos) << m_log[0];
}

// Nothing is written over a file that cannot be read: it goes aside under the
// local date and time, and the next save starts a fresh one.
TEST_F(GameSettingsFile, AFileThatCannotBeReadIsMovedAsideUnderTheDate)
{
    fixTheClock();
    Bytes phone = fixture("phone_data.bin");
    Bytes huge = phone;
    huge.resize(KeyedArchive::maxInputSize + 1, 0);
    struct Case {
        std::string name;
        Bytes bytes;
    };
    std::vector<Case> cases = {
        { "empty", {} },
        { "truncated", Bytes(phone.begin(), phone.begin() + static_cast<std::ptrdiff_t>(phone.size() / 2)) },
        { "text", { 'h', 'e', 'l', 'l', 'o' } },
        { "over 1 MiB", huge },
    };
    for (const char* file :
        { "xml_archive.plist", "not_keyed_archive.bin", "wrong_archiver.bin", "wrong_version.bin", "data_is_text.bin",
            "record_is_array.bin", "record_is_null.bin", "cyclic.bin", "dangling_uid.bin", "key_with_nul.bin",
            "unsupported_class.bin", "key_not_text.bin", "too_deep.bin", "doubling_archive.bin", "doubling_plist.bin" })
        cases.push_back({ file, fixture(file) });

    const std::string aside = asidePath().string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        placeDataFile(c.bytes);
        GameSettings settings;
        settings.setPreviousScore(phoneRecord);
        settings.loadData();
        EXPECT_EQ(settings.previousScore(), GameStatistics {});
        ASSERT_EQ(m_log.size(), 1u);
        EXPECT_NE(m_log[0].find("Ignored the data file"), std::string::npos) << m_log[0];
        EXPECT_NE(m_log[0].find("moved it aside as " + aside), std::string::npos) << m_log[0];
        EXPECT_EQ(readBytes(aside), c.bytes);
        EXPECT_FALSE(fs::exists(dataPath()));

        settings.saveData();
        EXPECT_EQ(loadedRecord(), GameStatistics {});
        EXPECT_EQ(m_log.size(), 1u);
        EXPECT_EQ(readBytes(aside), c.bytes) << "the save wrote over what was set aside";
        EXPECT_EQ(folderContents(), (std::vector<std::string> { "quillixData", asidePath().filename().string() }));
        fs::remove(aside);
    }
}

TEST_F(GameSettingsFile, ADirectoryInPlaceOfTheFileGoesAsideWhole)
{
    fixTheClock();
    fs::create_directories(dataPath() / "inside");
    GameSettings settings;
    settings.loadData();
    EXPECT_EQ(settings.previousScore(), GameStatistics {});
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_NE(m_log[0].find("is not a regular file; moved it aside as " + asidePath().string()), std::string::npos)
        << m_log[0];
    EXPECT_TRUE(fs::is_directory(asidePath() / "inside"));

    // The game's own record can be saved again.
    settings.setPreviousScore(phoneRecord);
    settings.saveData();
    EXPECT_EQ(loadedRecord(), phoneRecord);
    EXPECT_EQ(m_log.size(), 1u);
}

TEST_F(GameSettingsFile, ANameAlreadyTakenIsNeverWrittenOver)
{
    fixTheClock();
    // Somebody's own file under the name the first set-aside would take.
    placeDataFile({ 'm', 'i', 'n', 'e' });
    fs::rename(dataPath(), asidePath());
    // Then two damaged files in the same second, each moved aside at a launch.
    const Bytes first { 'o', 'n', 'e' };
    const Bytes second { 't', 'w', 'o' };
    for (const Bytes& bytes : { first, second }) {
        placeDataFile(bytes);
        GameSettings launch;
        launch.loadData();
    }
    EXPECT_EQ(readBytes(asidePath()), (Bytes { 'm', 'i', 'n', 'e' }));
    EXPECT_EQ(readBytes(asidePath("-2")), first);
    EXPECT_EQ(readBytes(asidePath("-3")), second);
    ASSERT_EQ(m_log.size(), 2u);
    EXPECT_NE(m_log[0].find("moved it aside as " + asidePath("-2").string()), std::string::npos) << m_log[0];
    EXPECT_NE(m_log[1].find("moved it aside as " + asidePath("-3").string()), std::string::npos) << m_log[1];
}

TEST_F(GameSettingsFile, AMissingFileIsTheFirstLaunchAndNothingGoesAside)
{
    fixTheClock();
    fs::create_directories(m_documents);
    GameSettings settings;
    settings.loadData();
    EXPECT_TRUE(folderContents().empty());
    settings.saveData();
    EXPECT_EQ(folderContents(), std::vector<std::string> { "quillixData" });
    EXPECT_TRUE(m_log.empty());
}

// The file went bad after the launch read it: the save moves it aside too
// rather than write over it.
TEST_F(GameSettingsFile, AFileDamagedSinceTheLaunchIsMovedAsideBeforeTheSave)
{
    fixTheClock();
    placeDataFile(fixture("phone_data.bin"));
    GameSettings settings;
    settings.loadData();
    ASSERT_EQ(settings.previousScore(), phoneRecord);
    const Bytes damaged { 'b', 'a', 'd' };
    writeBytes(dataPath(), damaged);

    settings.saveData();
    EXPECT_EQ(readBytes(asidePath()), damaged);
    EXPECT_EQ(loadedRecord(), phoneRecord);
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_NE(m_log[0].find("Moved the data file " + dataPath().string() + " aside as " + asidePath().string()),
        std::string::npos)
        << m_log[0];
}

TEST_F(GameSettingsFile, EveryCutOrDamagedByteIsReadOrMovedAsideInOneLine)
{
    fixTheClock();
    const Bytes whole = fixture("phone_data.bin");
    std::vector<std::pair<std::string, Bytes>> variants;
    for (size_t length = 0; length < whole.size(); ++length)
        variants.push_back({ "cut to " + std::to_string(length),
            Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)) });
    for (size_t at = 0; at < whole.size(); ++at) {
        for (uint8_t replacement : { uint8_t(0x00), uint8_t(0xFF), uint8_t(whole[at] ^ 0x10) }) {
            Bytes damaged = whole;
            damaged[at] = replacement;
            variants.push_back({ "byte " + std::to_string(at) + " = " + std::to_string(replacement), damaged });
        }
    }
    // What the settings held before the launch read the file.
    const GameStatistics before { { "speed", 1.0f } };
    for (const auto& [name, bytes] : variants) {
        SCOPED_TRACE(name);
        m_log.clear();
        placeDataFile(bytes);
        GameSettings settings;
        settings.setPreviousScore(before);
        settings.loadData();
        bool refused = KeyedArchive::decode(bytes).error != KeyedArchive::Error::None;
        bool ignored = !m_log.empty() && m_log[0].find("Ignored the data file") != std::string::npos;
        // Read, or ignored with one line and an empty record; never half of
        // each, and never the record from before.
        EXPECT_LE(m_log.size(), 1u);
        if (refused) {
            EXPECT_TRUE(ignored) << (m_log.empty() ? "nothing logged" : m_log[0]);
        }
        if (ignored) {
            EXPECT_EQ(settings.previousScore(), GameStatistics {});
            // Whole, under its dated name.
            EXPECT_EQ(readBytes(asidePath()), bytes);
            EXPECT_EQ(folderContents(), std::vector<std::string> { asidePath().filename().string() });
        } else {
            EXPECT_NE(settings.previousScore(), std::optional<GameStatistics>(before));
            EXPECT_EQ(readBytes(dataPath()), bytes) << "reading the file changed it";
            EXPECT_EQ(folderContents(), std::vector<std::string> { "quillixData" });
        }
        fs::remove_all(m_documents);
    }
}

TEST_F(GameSettingsFile, ANamedPipeInPlaceOfTheFileDoesNotHoldUpTheLaunch)
{
    fs::create_directories(m_documents);
    ASSERT_EQ(::mkfifo(dataPath().c_str(), 0600), 0);
    GameSettings settings;
    settings.loadData();
    EXPECT_EQ(settings.previousScore(), GameStatistics {});
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_NE(m_log[0].find("Ignored the data file"), std::string::npos) << m_log[0];
    // Out of the way, and still a pipe.
    EXPECT_FALSE(fs::exists(dataPath()));
    ASSERT_EQ(folderContents().size(), 1u);
    EXPECT_TRUE(fs::is_fifo(m_documents / folderContents()[0]));
}

// Only the user may look into the folders the game makes, whatever the
// umask; a folder there already keeps its mode.
TEST_F(GameSettingsFile, TheFoldersTheSaveMakesAreTheUsersAlone)
{
    auto modeOf = [](const fs::path& path) {
        struct stat info { };
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    };
    fs::create_directories(m_root / "existing");
    ::chmod((m_root / "existing").c_str(), 0755);
    for (mode_t mask : { mode_t(0000), mode_t(0022) }) {
        SCOPED_TRACE(mask);
        fs::path top = m_root / ("umask" + std::to_string(mask));
        for (const fs::path& folder : { top / "share" / "Quillix", m_root / "existing" / "Quillix" }) {
            SCOPED_TRACE(folder.string());
            kit::Paths::setDocumentsDirectory(folder.string());
            mode_t before = ::umask(mask);
            GameSettings().saveData();
            ::umask(before);
            EXPECT_TRUE(fs::exists(folder / "quillixData"));
        }
        EXPECT_EQ(modeOf(top), 0700u);
        EXPECT_EQ(modeOf(top / "share"), 0700u);
        EXPECT_EQ(modeOf(top / "share" / "Quillix"), 0700u);
        EXPECT_EQ(modeOf(m_root / "existing" / "Quillix"), 0700u);
        EXPECT_EQ(modeOf(m_root / "existing"), 0755u);
        fs::remove_all(m_root / "existing" / "Quillix");
    }
    EXPECT_TRUE(m_log.empty());
}

TEST_F(GameSettingsFile, AFolderThatCannotBeMadeFailsTheSaveQuietly)

{
    // Tests run as root, for whom permissions stop nothing: a regular file
    // where a folder should be stops everyone.
    fs::create_directories(m_root);
    writeBytes(m_root / "file", { 'x' });
    kit::Paths::setDocumentsDirectory((m_root / "file" / "Quillix").string());

    GameSettings settings;
    settings.loadData();
    EXPECT_EQ(settings.previousScore(), GameStatistics {});
    EXPECT_TRUE(m_log.empty());

    settings.setPreviousScore(phoneRecord);
    settings.saveData();
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_NE(m_log[0].find("Could not save the data file"), std::string::npos) << m_log[0];
    EXPECT_EQ(readBytes(m_root / "file"), Bytes { 'x' });
}

TEST_F(GameSettingsFile, AWriteThatFailsHalfwayLeavesThePreviousFileWhole)
{
    placeDataFile(fixture("phone_data.bin"));
    const Bytes before = readBytes(dataPath());

    // In a child process, so that the limit on file size stays there: the
    // new file is cut short after 16 bytes and the write fails.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct rlimit limit {
            16, 16
        };
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::signal(SIGXFSZ, SIG_IGN);
        m_log.clear();
        GameSettings settings;
        settings.setPreviousScore(GameStatistics { { "speed", 1.0f }, { "attention", 2.0f } });
        settings.saveData();
        bool logged = m_log.size() == 1 && m_log[0].find("Could not save the data file") != std::string::npos;
        ::_exit(logged ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed save did not log one line";

    EXPECT_EQ(readBytes(dataPath()), before);
    EXPECT_EQ(folderContents(), std::vector<std::string> { "quillixData" });
    EXPECT_EQ(loadedRecord(), phoneRecord);
}

}

namespace {

GameStatistics record(float speed) { return { { "speed", speed }, { "attention", 50.0f }, { "reaction", 25.0f } }; }

TEST_F(GameSettingsFile, TwoCopiesSharingTheFileKeepTheNewerRecord)
{
    placeDataFile(fixture("phone_data.bin"));
    GameSettings first;
    GameSettings second;
    first.loadData();
    second.loadData();

    // The first copy finishes a game and goes to the background; the idle
    // second copy follows and keeps the newer record instead of its own.
    first.setPreviousScore(record(1));
    first.saveData();
    second.saveData();
    EXPECT_EQ(loadedRecord(), record(1));
    EXPECT_EQ(second.previousScore(), record(1)) << "the next game compares with the game really played last";
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_NE(m_log[0].find("Kept the newer previous score"), std::string::npos) << m_log[0];

    // Each finishes a game, the second one later, and the second saves
    // first: its record stays, whichever order the saves come in.
    first.setPreviousScore(record(2));
    second.setPreviousScore(record(3));
    second.saveData();
    first.saveData();
    EXPECT_EQ(loadedRecord(), record(3));
    EXPECT_EQ(first.previousScore(), record(3));

    // A copy that saves again with nothing new writes the record it has,
    // and a newer game of the other copy then wins as before.
    first.saveData();
    second.setPreviousScore(record(4));
    second.saveData();
    first.saveData();
    EXPECT_EQ(loadedRecord(), record(4));

    // The file is dated by its record: a later launch that never finishes a
    // game does not look newer than it.
    GameSettings third;
    third.saveData();
    EXPECT_EQ(loadedRecord(), record(4));
    EXPECT_EQ(third.previousScore(), record(4));
}

TEST_F(GameSettingsFile, TheFileIsDatedByItsRecordAndTheEmptyRecordByTheEpoch)
{
    GameSettings firstLaunch;
    firstLaunch.saveData();
    struct stat info { };
    ASSERT_EQ(::stat(dataPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, 0);

    timespec before {};
    ::clock_gettime(CLOCK_REALTIME, &before);
    GameSettings played;
    played.setPreviousScore(record(9));
    played.saveData();
    ASSERT_EQ(::stat(dataPath().c_str(), &info), 0);
    EXPECT_GE(info.st_mtim.tv_sec, before.tv_sec);

    // Saved again much later, the file keeps the time of its game.
    timespec dated = info.st_mtim;
    GameSettings later;
    later.loadData();
    later.saveData();
    ASSERT_EQ(::stat(dataPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mtim.tv_sec, dated.tv_sec);
    EXPECT_EQ(info.st_mtim.tv_nsec, dated.tv_nsec);
}

TEST_F(GameSettingsFile, TheLaunchRemovesWhatKilledSavesLeftAndNothingElse)
{
    placeDataFile(fixture("phone_data.bin"));
    auto place = [&](const std::string& name, long ageSeconds) {
        writeBytes(m_documents / name, { 'p', 'a', 'r', 't' });
        timespec times[2] = { { 0, UTIME_OMIT }, { ::time(nullptr) - ageSeconds, 0 } };
        ::utimensat(AT_FDCWD, (m_documents / name).c_str(), times, 0);
    };
    const std::string pid = std::to_string(::getpid());
    place(".quillixData." + pid + ".aB3dE9", 0); // ours, its writer gone
    place(".quillixData.77.Zz09Qq", 0); // ours, its writer gone
    place(".quillixData.Old123", 600); // an earlier build's, long since
    place(".quillixData.New123", 0); // an earlier build's, maybe at work
    place(".quillixData.lock", 600); // not a temporary of ours
    place(".otherData.99.abcdef", 600); // another file's
    place(".quillixData.77.toolongname", 600);
    // A writer at work holds the lock on its temporary, however old it looks.
    place(".quillixData.77.Locked", 600);
    int held = ::open((m_documents / ".quillixData.77.Locked").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    GameSettings settings;
    settings.loadData();
    EXPECT_EQ(settings.previousScore(), phoneRecord);
    ::close(held);
    ASSERT_EQ(m_log.size(), 1u);
    EXPECT_NE(m_log[0].find("Removed 3 unfinished saves"), std::string::npos) << m_log[0];

    std::vector<std::string> left { ".otherData.99.abcdef", ".quillixData.77.Locked", ".quillixData.77.toolongname",
        ".quillixData.New123", ".quillixData.lock", "quillixData" };
    std::sort(left.begin(), left.end());
    EXPECT_EQ(folderContents(), left);
}

TEST_F(GameSettingsFile, ASaveThatHasJustBegunInAnotherCopyIsNotTakenForALeftover)
{
    placeDataFile(fixture("phone_data.bin"));
    // The other copy is between making its temporary and locking it, which
    // it does under the folder's lock.
    int ready[2];
    int finish[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(finish), 0);
    const fs::path temporary = m_documents / ".quillixData.1.XyZ123";
    pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        int folder = ::open(m_documents.c_str(), O_RDONLY | O_DIRECTORY);
        ::flock(folder, LOCK_EX);
        int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
        char go = 'r';
        ::write(ready[1], &go, 1);
        ::usleep(200000);
        ::flock(fd, LOCK_EX);
        ::write(fd, "part", 4);
        ::flock(folder, LOCK_UN);
        ::read(finish[0], &go, 1);
        ::_exit(0);
    }
    char signal = 0;
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);
    GameSettings launch;
    launch.loadData();
    EXPECT_TRUE(fs::exists(temporary)) << "removed while its writer was at work";
    ASSERT_EQ(::write(finish[1], &signal, 1), 1);
    ASSERT_EQ(::waitpid(other, nullptr, 0), other);

    // Once its writer is gone, the next launch removes it.
    GameSettings next;
    next.loadData();
    EXPECT_FALSE(fs::exists(temporary));
}

}
