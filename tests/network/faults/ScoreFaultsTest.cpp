// Real faults a player meets, one table: each row plays games through the real
// client, in processes of their own (score_player), before, during and after
// the fault, and then checks that every game played during and after it is in
// the score database once the fault is gone (at the latest after the next
// launch), exactly once, that the player was told, and that the history from
// before is still there wherever it could be read.
#include "../NetworkTestSupport.h"
#include "network/GameNetworkJournal.h"
#include "network/GameNetworkService.h"
#include "network/GameNetworkStore.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <poll.h>
#include <pwd.h>
#include <random>
#include <sched.h>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Service = network::GameNetworkService;
using network::GameNetworkStore;
using networktest::RawDatabase;

const std::string later = Service::laterHeading;
const std::string notKept = Service::notKeptHeading;
const std::string saved = Service::savedHeading;
const std::string repaired = Service::repairedHeading;
const std::string unreadable = Service::unreadableHeading;
const std::string unlocked = Service::noticeHeading;

// One score_player process: its standard input and output through pipes,
// its log in a file.
class Player {
public:
    Player(const std::vector<std::string>& command, const std::string& logPath)
    {
        int in[2];
        int out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (log >= 0)
                ::dup2(log, 2);
            std::vector<char*> argv;
            for (const auto& part : command)
                argv.push_back(const_cast<char*>(part.c_str()));
            argv.push_back(nullptr);
            ::setenv("QUILLIX_TEST_LOG", "1", 1);
            ::execv(argv[0], argv.data());
            std::perror("execv");
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    ~Player()
    {
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            wait();
        }
        if (m_in >= 0)
            ::close(m_in);
        if (m_out >= 0)
            ::close(m_out);
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The next line of output; nothing at the end or after the timeout.
    std::optional<std::string> readLine(double timeoutSeconds = 60)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
        while (true) {
            if (auto newline = m_buffer.find('\n'); newline != std::string::npos) {
                std::string line = m_buffer.substr(0, newline);
                m_buffer.erase(0, newline + 1);
                m_lines.push_back(line);
                return line;
            }
            auto left
                = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd ready { m_out, POLLIN, 0 };
            if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0)
                continue;
            char chunk[4096];
            ssize_t got = ::read(m_out, chunk, sizeof chunk);
            if (got <= 0)
                return std::nullopt;
            m_buffer.append(chunk, static_cast<size_t>(got));
        }
    }
    // Reads up to and including the line `line`; false when it never came.
    bool readUntil(const std::string& line, double timeoutSeconds = 60)
    {
        while (auto next = readLine(timeoutSeconds)) {
            if (*next == line)
                return true;
        }
        return false;
    }
    void send(const std::string& line)
    {
        std::string text = line + "\n";
        EXPECT_EQ(::write(m_in, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    void kill() { ::kill(m_pid, SIGKILL); }
    // The exit status as waitpid gives it.
    int wait()
    {
        if (!m_status) {
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_status = status;
        }
        return *m_status;
    }
    bool exitedCleanly() { return WIFEXITED(wait()) && WEXITSTATUS(wait()) == 0; }
    // Reads what is left, then waits.
    bool finish(double timeoutSeconds = 120)
    {
        while (readLine(timeoutSeconds)) { }
        return exitedCleanly();
    }
    const std::vector<std::string>& lines() const { return m_lines; }

private:
    pid_t m_pid { -1 };
    int m_in { -1 };
    int m_out { -1 };
    std::string m_buffer;
    std::vector<std::string> m_lines;
    std::optional<int> m_status;
};

std::vector<int64_t> playedIn(const std::vector<std::string>& lines)
{
    std::vector<int64_t> scores;
    for (const auto& line : lines) {
        if (line.starts_with("played "))
            scores.push_back(std::stoll(line.substr(7)));
    }
    return scores;
}

std::vector<std::string> noticesIn(const std::vector<std::string>& lines)
{
    std::vector<std::string> notices;
    for (const auto& line : lines) {
        if (line.starts_with("notice "))
            notices.push_back(line.substr(7));
    }
    return notices;
}

// Lines before "waiting", and from it on.
std::pair<std::vector<std::string>, std::vector<std::string>> splitAtWaiting(const std::vector<std::string>& lines)
{
    auto waiting = std::find(lines.begin(), lines.end(), "waiting");
    return { { lines.begin(), waiting }, { waiting, lines.end() } };
}

// Where one row plays: a folder of its own, players that run as the user the
// row needs, a log per player.
class Scene {
public:
    Scene(const std::string& root, const std::string& name, bool unprivileged, const std::string& player)
        : m_root(root + "/" + name)
        , m_player(player)
    {
        fs::create_directories(m_root);
        fs::permissions(m_root, fs::perms(0755));
        m_documents = m_root + "/Quillix";
        // File modes bind only users other than root: as root, the players
        // run as nobody, and their folder is nobody's.
        if (unprivileged && ::geteuid() == 0) {
            if (passwd* nobody = ::getpwnam("nobody")) {
                m_uid = nobody->pw_uid;
                m_gid = nobody->pw_gid;
            }
        }
    }

    const std::string& documents() const { return m_documents; }
    std::string database() const { return m_documents + "/" + GameNetworkStore::fileName; }
    bool asOtherUser() const { return m_uid.has_value(); }

    // The documents folder, made as the players' user.
    void makeDocuments(const std::string& folder = {})
    {
        std::string path = folder.empty() ? m_documents : folder;
        fs::create_directories(path);
        if (m_uid) {
            EXPECT_EQ(::chown(path.c_str(), *m_uid, *m_gid), 0);
        }
    }

    std::unique_ptr<Player> start(std::vector<std::string> arguments, const std::string& documents = {})
    {
        std::vector<std::string> command;
        if (m_uid) {
            command = { "/usr/bin/setpriv", "--reuid=" + std::to_string(*m_uid), "--regid=" + std::to_string(*m_gid),
                "--clear-groups", "--" };
        }
        command.push_back(m_player);
        command.push_back("--documents");
        command.push_back(documents.empty() ? m_documents : documents);
        command.insert(command.end(), arguments.begin(), arguments.end());
        std::string log = m_root + "/player-" + std::to_string(++m_players) + ".log";
        m_logs.push_back(log);
        return std::make_unique<Player>(command, log);
    }

    // Plays `games` games from `first` in a session of its own, to its end.
    std::vector<int64_t> playSession(int games, int64_t first, std::vector<std::string>* notices = nullptr)
    {
        auto session = start({ "--games", std::to_string(games), "--first", std::to_string(first) });
        EXPECT_TRUE(session->finish()) << logs();
        if (notices) {
            auto seen = noticesIn(session->lines());
            notices->insert(notices->end(), seen.begin(), seen.end());
        }
        return playedIn(session->lines());
    }

    std::string logs() const
    {
        std::string text;
        for (const auto& log : m_logs)
            text += "--- " + log + "\n" + networktest::readFile(log);
        return text;
    }

private:
    std::string m_root;
    std::string m_documents;
    std::string m_player;
    std::optional<uid_t> m_uid;
    std::optional<gid_t> m_gid;
    int m_players { 0 };
    std::vector<std::string> m_logs;
};

// One folder's worth of results: the games played before the fault (the
// history), during it and after it, and what the player was shown.
struct Played {
    std::string documents;
    std::vector<int64_t> history;
    std::vector<int64_t> during;
    std::vector<int64_t> after;
    std::vector<std::string> noticesDuring;
    std::vector<std::string> noticesAfter;
};

// Plays `during` games with the fault in place, clears it while the session
// goes on, plays `after` more, and launches once more.
Played pausedSession(Scene& scene, int during, int after, const std::function<void()>& clear,
    std::vector<std::string> extra = {}, int64_t first = 2000)
{
    Played played { scene.documents(), {}, {}, {}, {}, {} };
    std::vector<std::string> arguments { "--games", std::to_string(during), "--then", std::to_string(after), "--first",
        std::to_string(first) };
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    auto session = scene.start(arguments);
    EXPECT_TRUE(session->readUntil("waiting")) << scene.logs();
    clear();
    session->send("go");
    EXPECT_TRUE(session->finish()) << scene.logs();
    auto [before, since] = splitAtWaiting(session->lines());
    played.during = playedIn(before);
    played.after = playedIn(since);
    played.noticesDuring = noticesIn(before);
    played.noticesAfter = noticesIn(since);
    // The next launch, which takes whatever was kept for it.
    auto next = scene.start({ "--games", "0" });
    EXPECT_TRUE(next->finish()) << scene.logs();
    auto seen = noticesIn(next->lines());
    played.noticesAfter.insert(played.noticesAfter.end(), seen.begin(), seen.end());
    return played;
}

// A history of many games in the main file, made directly, in one go.
std::vector<int64_t> writeLongHistory(const std::string& folder, int games)
{
    std::vector<int64_t> scores;
    GameNetworkStore store;
    store.open(folder);
    std::vector<network::StoreWrite> writes;
    for (int i = 0; i < games; ++i) {
        scores.push_back(100 + i);
        writes.push_back(network::StoreWrite::forScore("471354", 100 + i, "player-" + std::to_string(100 + i), i));
    }
    EXPECT_TRUE(store.write(writes));
    EXPECT_TRUE(store.makeDurable());
    return scores;
}

void overwrite(const std::string& path, size_t offset, size_t length)
{
    std::string bytes = networktest::readFile(path);
    ASSERT_LE(offset + length, bytes.size());
    for (size_t i = 0; i < length; ++i)
        bytes[offset + i] = static_cast<char>((i * 37 + 11) % 251);
    networktest::writeFile(path, bytes);
}

// A tiny file system of its own for the documents folder, in a mount
// namespace private to this test; nothing when the machine does not allow it.
bool mountTinyFileSystem(const std::string& folder, const std::string& size)
{
    static bool privateNamespace
        = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    if (!privateNamespace)
        return false;
    fs::create_directories(folder);
    return ::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size + ",mode=0755").c_str()) == 0;
}

// Fills the file system that holds `folder` to the last byte.
void fill(const std::string& path)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    std::string block(4096, 'f');
    while (::write(fd, block.data(), block.size()) > 0) { }
    for (int i = 0; i < 4096 && ::write(fd, block.data(), 1) > 0; ++i) { }
    ::close(fd);
}

// Fills the file system that holds `path` and gives back `bytes` of it.
void leaveFree(const std::string& path, uintmax_t bytes)
{
    fill(path);
    fs::resize_file(path, fs::file_size(path) - bytes);
    struct statvfs space { };
    ASSERT_EQ(::statvfs(path.c_str(), &space), 0);
    EXPECT_EQ(space.f_bavail * space.f_frsize, bytes);
}

// Three games played first, then `fault`: four games through it, and three
// more once `mend` has put it right.
std::vector<Played> throughFault(Scene& scene, const std::function<void()>& fault, const std::function<void()>& mend)
{
    auto history = scene.playSession(3, 1000);
    fault();
    auto played = pausedSession(scene, 4, 3, mend);
    played.history = history;
    return { played };
}

// Three games on a file system of its own with only `bytes` free; the
// session ends before the disk is freed, so only what it kept on the disk can
// come back at the next launch.
std::vector<Played> withLittleRoom(Scene& scene, uintmax_t bytes)
{
    if (!mountTinyFileSystem(scene.documents(), "256k")) {
        std::printf(
            "[ score faults ] file system with %ju KiB free: not run, this machine allows no mount\n", bytes >> 10);
        return {};
    }
    Played played { scene.documents(), scene.playSession(3, 1000), {}, {}, {}, {} };
    std::string filler = scene.documents() + "/filler";
    leaveFree(filler, bytes);
    played.during = scene.playSession(3, 2000, &played.noticesDuring);
    fs::remove(filler);
    auto next = scene.start({ "--games", "0" });
    EXPECT_TRUE(next->finish()) << scene.logs();
    played.noticesAfter = noticesIn(next->lines());
    return { played };
}

struct Fault {
    const char* name;
    // Runs its players as a user whom file modes bind.
    bool unprivileged;
    std::function<std::vector<Played>(Scene&)> play;
    // The notices the player must have seen while it lasted, and after.
    std::vector<std::string> toldDuring;
    std::vector<std::string> toldAfter;
    // How much of the history must come back (a damaged page loses its own).
    double historyKept { 1 };
    // Notices the player must not see at all.
    std::vector<std::string> neverTold {};
};

std::vector<Fault> faults()
{
    return {
        { "write lock held by another program", false,
            [](Scene& scene) {
                scene.makeDocuments();
                std::optional<RawDatabase> other;
                return throughFault(
                    scene,
                    [&] {
                        other.emplace(scene.database());
                        EXPECT_TRUE(other->exec("BEGIN EXCLUSIVE"));
                    },
                    [&] { EXPECT_TRUE(other->exec("COMMIT")); });
            },
            { later }, { saved } },
        { "database file read-only", true,
            [](Scene& scene) {
                scene.makeDocuments();
                return throughFault(
                    scene, [&] { fs::permissions(scene.database(), fs::perms(0444)); },
                    [&] { fs::permissions(scene.database(), fs::perms(0644)); });
            },
            { later }, { saved } },
        { "folder read-only, the database in it", true,
            [](Scene& scene) {
                scene.makeDocuments();
                return throughFault(
                    scene, [&] { fs::permissions(scene.documents(), fs::perms(0555)); },
                    [&] { fs::permissions(scene.documents(), fs::perms(0755)); });
            },
            { notKept }, { saved } },
        { "folder read-only at the first launch", true,
            [](Scene& scene) {
                scene.makeDocuments();
                fs::permissions(scene.documents(), fs::perms(0555));
                return std::vector<Played> { pausedSession(
                    scene, 4, 3, [&] { fs::permissions(scene.documents(), fs::perms(0755)); }) };
            },
            { notKept }, { saved } },
        { "file size limit reached", false,
            [](Scene& scene) {
                scene.makeDocuments();
                auto history = scene.playSession(3, 1000);
                // Room for the file and its shared-memory index as they are, not for the log to grow.
                auto limit = std::max<uintmax_t>(fs::file_size(scene.database()), 32768) + 8192;
                auto played = pausedSession(scene, 4, 3, [] {}, { "--file-size-limit", std::to_string(limit) });
                played.history = history;
                return std::vector<Played> { played };
            },
            // The log starts afresh whenever it is folded in, so some writes
            // fit again before the limit goes: told it is over, sometime.
            { later }, {} },
        { "file system full", false,
            [](Scene& scene) {
                if (!mountTinyFileSystem(scene.documents(), "256k")) {
                    std::printf("[ score faults ] file system full: not run, this machine allows no mount\n");
                    return std::vector<Played> {};
                }
                std::string filler = scene.documents() + "/filler";
                return throughFault(
                    scene, [&] { fill(filler); }, [&] { fs::remove(filler); });
            },
            { notKept }, { saved } },
        // The signal of a write past the limit as the game leaves it: no
        // score_player of its own setting.
        { "file size limit of 8 KiB on a fresh folder", false,
            [](Scene& scene) {
                return std::vector<Played> { pausedSession(scene, 3, 1, [] {}, { "--file-size-limit", "8192" }) };
            },
            { later }, { saved } },
        { "file system with 24 KiB free", false, [](Scene& scene) { return withLittleRoom(scene, 24 << 10); },
            { later }, { saved }, 1, { unlocked } },
        // One block: room for the journal, not for a second copy of it.
        { "file system with 4 KiB free", false, [](Scene& scene) { return withLittleRoom(scene, 4 << 10); }, { later },
            { saved }, 1, { unlocked, notKept } },
        { "folder read-only, every award held already", true,
            [](Scene& scene) {
                scene.makeDocuments();
                return throughFault(
                    scene, [&] { fs::permissions(scene.documents(), fs::perms(0555)); },
                    [&] { fs::permissions(scene.documents(), fs::perms(0755)); });
            },
            { notKept }, { saved }, 1, { unlocked } },
        { "one entry of the journal damaged", false,
            [](Scene& scene) {
                scene.makeDocuments();
                Played played { scene.documents(), scene.playSession(2, 1000), {}, {}, {}, {} };
                {
                    RawDatabase other(scene.database());
                    EXPECT_TRUE(other.exec("BEGIN EXCLUSIVE"));
                    played.during = scene.playSession(3, 2000, &played.noticesDuring);
                    EXPECT_TRUE(other.exec("COMMIT"));
                }
                // One field of the second game's score; that score is lost,
                // nothing else.
                std::string journal = scene.documents() + "/" + network::GameNetworkJournal::fileName;
                std::string text = networktest::readFile(journal);
                const std::string field = "\"score\": 2001";
                auto at = text.find(field);
                EXPECT_NE(at, std::string::npos) << text;
                if (at != std::string::npos) {
                    text.replace(at, field.size(), "\"score\": \"hundred\"");
                    std::erase(played.during, 2001);
                }
                networktest::writeFile(journal, text);
                auto next = scene.start({ "--games", "1", "--first", "3000" });
                EXPECT_TRUE(next->finish()) << scene.logs();
                played.after = playedIn(next->lines());
                played.noticesAfter = noticesIn(next->lines());
                return std::vector<Played> { played };
            },
            { later }, { unreadable, saved } },
        { "damaged pages", false,
            [](Scene& scene) {
                scene.makeDocuments();
                auto history = writeLongHistory(scene.documents(), 600);
                // The page that holds a score in the middle of the history.
                std::string bytes = networktest::readFile(scene.database());
                size_t page = bytes.find("player-400") / 4096 * 4096;
                overwrite(scene.database(), page, 4096);
                Played played { scene.documents(), history, {}, {}, {}, {} };
                played.during = scene.playSession(4, 2000, &played.noticesDuring);
                played.after = scene.playSession(3, 3000, &played.noticesAfter);
                return std::vector<Played> { played };
            },
            { repaired }, {}, 0.75 },
        { "damaged header", false,
            [](Scene& scene) {
                scene.makeDocuments();
                auto history = writeLongHistory(scene.documents(), 300);
                overwrite(scene.database(), 0, 100);
                Played played { scene.documents(), history, {}, {}, {}, {} };
                played.during = scene.playSession(4, 2000, &played.noticesDuring);
                played.after = scene.playSession(3, 3000, &played.noticesAfter);
                return std::vector<Played> { played };
            },
            { repaired }, {} },
        { "two copies started on a fresh folder at once", false,
            [](Scene& scene) {
                std::vector<Played> rounds;
                for (int round = 0; round < 10; ++round) {
                    std::string folder = scene.documents() + "-" + std::to_string(round);
                    auto first
                        = scene.start({ "--wait-start", "--games", "4", "--first", "2000", "--pace", "0.5" }, folder);
                    auto second
                        = scene.start({ "--wait-start", "--games", "4", "--first", "2100", "--pace", "0.5" }, folder);
                    first->send("go");
                    second->send("go");
                    EXPECT_TRUE(first->finish()) << scene.logs();
                    EXPECT_TRUE(second->finish()) << scene.logs();
                    Played played { folder, {}, playedIn(first->lines()), {}, noticesIn(first->lines()), {} };
                    auto more = playedIn(second->lines());
                    played.during.insert(played.during.end(), more.begin(), more.end());
                    auto seen = noticesIn(second->lines());
                    played.noticesDuring.insert(played.noticesDuring.end(), seen.begin(), seen.end());
                    auto next = scene.start({ "--games", "2", "--first", "3000" }, folder);
                    EXPECT_TRUE(next->finish()) << scene.logs();
                    played.after = playedIn(next->lines());
                    played.noticesAfter = noticesIn(next->lines());
                    rounds.push_back(played);
                }
                return rounds;
            },
            {}, {} },
        { "killed in the middle of saves", false,
            [](Scene& scene) {
                scene.makeDocuments();
                Played played { scene.documents(), {}, {}, {}, {}, {} };
                std::mt19937 random(7);
                int64_t first = 10000;
                for (int kill = 0; kill < 20; ++kill, first += 1000) {
                    auto player = scene.start(
                        { "--forever", "--save-data", "--pace", "0.2", "--first", std::to_string(first) });
                    for (int seen = 0; seen < 2;)
                        seen += player->readLine().value_or("played").starts_with("played");
                    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
                    player->kill();
                    player->finish();
                    auto scores = playedIn(player->lines());
                    played.during.insert(played.during.end(), scores.begin(), scores.end());
                }
                auto next = scene.start({ "--games", "1", "--save-data", "--first", "999" });
                EXPECT_TRUE(next->finish()) << scene.logs();
                played.after = playedIn(next->lines());
                return std::vector<Played> { played };
            },
            {}, {} },
        { "killed while the database is locked", false,
            [](Scene& scene) {
                scene.makeDocuments();
                Played played { scene.documents(), scene.playSession(2, 1000), {}, {}, {}, {} };
                RawDatabase other(scene.database());
                EXPECT_TRUE(other.exec("BEGIN EXCLUSIVE"));
                std::mt19937 random(11);
                int64_t first = 10000;
                for (int kill = 0; kill < 20; ++kill, first += 1000) {
                    auto player = scene.start(
                        { "--forever", "--save-data", "--pace", "0.2", "--first", std::to_string(first) });
                    for (int seen = 0; seen < 2;)
                        seen += player->readLine().value_or("played").starts_with("played");
                    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
                    player->kill();
                    player->finish();
                    auto lines = player->lines();
                    auto scores = playedIn(lines);
                    played.during.insert(played.during.end(), scores.begin(), scores.end());
                    auto seen = noticesIn(lines);
                    played.noticesDuring.insert(played.noticesDuring.end(), seen.begin(), seen.end());
                }
                EXPECT_TRUE(other.exec("COMMIT"));
                auto next = scene.start({ "--games", "1", "--save-data", "--first", "999" });
                EXPECT_TRUE(next->finish()) << scene.logs();
                played.after = playedIn(next->lines());
                played.noticesAfter = noticesIn(next->lines());
                return std::vector<Played> { played };
            },
            { later }, { saved } },
    };
}

bool contains(const std::vector<std::string>& list, const std::string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Files of ours that only a save at work may have: temporaries, and a
// journal whose writes are all in the database by now.
std::vector<std::string> leftovers(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with(".quillixData.") || name.starts_with(".gamenetwork.")
            || name == network::GameNetworkJournal::fileName)
            found.push_back(name);
    }
    return found;
}

class ScoreFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "quillix-faults-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        fs::permissions(m_root, fs::perms(0755));
        // A copy that any user can run, wherever the build folder is.
        m_player = m_root + "/score_player";
        fs::copy_file(QUILLIX_SCORE_PLAYER, m_player);
        fs::permissions(m_player, fs::perms(0755));
    }
    void TearDown() override
    {
        for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
            std::error_code error;
            if (entry.is_directory(error))
                fs::permissions(entry.path(), fs::perms(0755), error);
        }
        for (const auto& entry : fs::directory_iterator(m_root))
            ::umount2((entry.path().string() + "/Quillix").c_str(), MNT_DETACH);
        std::error_code error;
        fs::remove_all(m_root, error);
    }

    std::string m_root;
    std::string m_player;
};

TEST_F(ScoreFaults, EveryGamePlayedThroughAFaultIsKept)
{
    // QUILLIX_FAULTS_ONLY=text runs the rows whose name holds it.
    const char* only = std::getenv("QUILLIX_FAULTS_ONLY");
    int index = 0;
    for (const auto& fault : faults()) {
        if (only && std::string(fault.name).find(only) == std::string::npos)
            continue;
        SCOPED_TRACE(fault.name);
        Scene scene(m_root, "fault-" + std::to_string(index++), fault.unprivileged, m_player);
        auto results = fault.play(scene);
        size_t playedDuring = 0;
        size_t playedAfter = 0;
        size_t kept = 0;
        size_t history = 0;
        size_t historyKept = 0;
        for (const auto& played : results) {
            SCOPED_TRACE(played.documents);
            EXPECT_FALSE(played.during.empty() && played.after.empty());
            RawDatabase db(played.documents + "/" + GameNetworkStore::fileName);
            std::multiset<int64_t> stored;
            for (const auto& row : db.rows("SELECT score FROM scores"))
                stored.insert(std::stoll(row));
            auto keptOf = [&](const std::vector<int64_t>& scores) {
                size_t found = 0;
                for (auto score : scores) {
                    EXPECT_EQ(stored.count(score), 1u) << "score " << score;
                    found += stored.count(score) == 1;
                }
                return found;
            };
            kept += keptOf(played.during) + keptOf(played.after);
            playedDuring += played.during.size();
            playedAfter += played.after.size();
            history += played.history.size();
            for (auto score : played.history)
                historyKept += stored.count(score) == 1;
            EXPECT_EQ(db.rows("PRAGMA quick_check"), (std::vector<std::string> { "ok" }));

            // Told while it lasted, and told again once it was all saved.
            for (const auto& notice : fault.toldDuring)
                EXPECT_TRUE(contains(played.noticesDuring, notice)) << notice;
            for (const auto& notice : fault.toldAfter)
                EXPECT_TRUE(contains(played.noticesAfter, notice)) << notice;
            std::vector<std::string> all = played.noticesDuring;
            all.insert(all.end(), played.noticesAfter.begin(), played.noticesAfter.end());
            for (const auto& notice : fault.neverTold)
                EXPECT_FALSE(contains(all, notice)) << notice;
            auto lastProblem = std::find_if(all.rbegin(), all.rend(),
                [](const std::string& notice) { return notice == later || notice == notKept; });
            if (lastProblem != all.rend()) {
                EXPECT_TRUE(std::find(all.rbegin(), lastProblem, saved) != lastProblem)
                    << "told of a problem, never told it was over";
            }
            EXPECT_TRUE(leftovers(played.documents).empty()) << leftovers(played.documents).front();
        }
        if (results.empty())
            continue;
        EXPECT_EQ(kept, playedDuring + playedAfter);
        EXPECT_GE(static_cast<double>(historyKept), fault.historyKept * static_cast<double>(history));
        std::printf("[ score faults ] %s: played %zu during and %zu after, kept %zu; history %zu of %zu\n", fault.name,
            playedDuring, playedAfter, kept, historyKept, history);
        if (HasFailure())
            std::printf("%s\n", scene.logs().c_str());
    }
}

}
