#include "GameNetworkJournal.h"

#include "GameNetworkSalvage.h"

#include "kit/AtomicFile.h"
#include "kit/Log.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <nlohmann/json.hpp>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace network {

namespace {

using nlohmann::json;

constexpr int formatVersion = 1;

// Whether the JSON writer takes the text as it is: valid UTF-8, nothing
// overlong, no surrogates.
bool isWritableAsString(const std::string& text)
{
    try {
        (void)json(text).dump();
        return true;
    } catch (const json::type_error&) {
        return false;
    }
}

// Texts travel as JSON strings; one that is not UTF-8 (ids come from the
// caller, whatever they hold) as its bytes in hexadecimal, so that it comes
// back exactly.
json textValue(const std::string& text)
{
    if (isWritableAsString(text))
        return text;
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : text) {
        hex += digits[c >> 4];
        hex += digits[c & 0xf];
    }
    return json { { "bytes", hex } };
}

std::optional<std::string> textOf(const json& value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (!value.is_object() || !value.contains("bytes") || !value["bytes"].is_string())
        return std::nullopt;
    const auto& hex = value["bytes"].get_ref<const std::string&>();
    if (hex.size() % 2)
        return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    std::string text;
    for (size_t i = 0; i < hex.size(); i += 2) {
        int high = nibble(hex[i]);
        int low = nibble(hex[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        text += static_cast<char>(high * 16 + low);
    }
    return text;
}

std::optional<std::string> readText(const std::string& path, bool& missing)
{
    missing = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        missing = errno == ENOENT;
        return std::nullopt;
    }
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)
        || static_cast<uint64_t>(info.st_size) > GameNetworkJournal::maximumSize) {
        ::close(fd);
        return std::nullopt;
    }
    std::string text(static_cast<size_t>(info.st_size), '\0');
    size_t used = 0;
    while (used < text.size()) {
        ssize_t got = ::read(fd, text.data() + used, text.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        used += static_cast<size_t>(got);
    }
    ::close(fd);
    text.resize(used);
    return text;
}

}

void GameNetworkJournal::setFolder(const std::string& folder)
{
    m_folder = folder;
    m_path = folder + "/" + fileName;
    m_toldInPlace = false;
}

bool GameNetworkJournal::exists() const
{
    struct stat info { };
    return !m_path.empty() && ::stat(m_path.c_str(), &info) == 0;
}

std::string GameNetworkJournal::encode(std::span<const StoreWrite> writes)
{
    json list = json::array();
    for (const auto& write : writes) {
        json entry;
        entry["id"] = textValue(write.writeId);
        entry["at"] = write.at;
        if (write.kind == StoreWrite::Kind::Score) {
            entry["kind"] = "score";
            entry["leaderboard"] = textValue(write.target);
            entry["score"] = write.score;
            entry["player"] = textValue(write.player);
        } else {
            entry["kind"] = "award";
            entry["achievement"] = textValue(write.target);
            entry["percent"] = write.percent;
        }
        list.push_back(std::move(entry));
    }
    json document { { "version", formatVersion }, { "writes", std::move(list) } };
    return document.dump(1) + "\n";
}

namespace {

// One entry of the list; nothing when it is not a write.
std::optional<StoreWrite> writeOf(const json& entry)
{
    if (!entry.is_object() || !entry.contains("id") || !entry.contains("kind") || !entry.contains("at"))
        return std::nullopt;
    StoreWrite write;
    auto id = textOf(entry["id"]);
    if (!id || id->empty() || !entry["at"].is_number_integer())
        return std::nullopt;
    write.writeId = *id;
    write.at = entry["at"].get<int64_t>();
    std::string kind = entry["kind"].is_string() ? entry["kind"].get<std::string>() : std::string();
    if (kind == "score") {
        auto board = entry.contains("leaderboard") ? textOf(entry["leaderboard"]) : std::nullopt;
        auto player = entry.contains("player") ? textOf(entry["player"]) : std::nullopt;
        if (!board || !player || !entry.contains("score") || !entry["score"].is_number_integer())
            return std::nullopt;
        write.kind = StoreWrite::Kind::Score;
        write.target = *board;
        write.player = *player;
        write.score = entry["score"].get<int64_t>();
    } else if (kind == "award") {
        auto achievement = entry.contains("achievement") ? textOf(entry["achievement"]) : std::nullopt;
        if (!achievement || !entry.contains("percent") || !entry["percent"].is_number())
            return std::nullopt;
        double percent = entry["percent"].get<double>();
        if (std::isnan(percent))
            return std::nullopt;
        write.kind = StoreWrite::Kind::Award;
        write.target = *achievement;
        write.percent = std::clamp(percent, 0.0, 100.0);
    } else {
        return std::nullopt;
    }
    return write;
}

}

std::optional<GameNetworkJournal::Entries> GameNetworkJournal::decodeEntries(std::string_view text)
{
    json document = json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object() || document.value("version", json()) != formatVersion
        || !document.contains("writes") || !document["writes"].is_array())
        return std::nullopt;
    Entries entries;
    for (const auto& entry : document["writes"]) {
        if (auto write = writeOf(entry))
            entries.writes.push_back(std::move(*write));
        else
            ++entries.unreadable;
    }
    return entries;
}

std::optional<std::vector<StoreWrite>> GameNetworkJournal::decode(std::string_view text)
{
    auto entries = decodeEntries(text);
    if (!entries || entries->unreadable)
        return std::nullopt;
    return std::move(entries->writes);
}

std::optional<std::vector<StoreWrite>> GameNetworkJournal::readLocked(
    const kit::AtomicFile::FolderLock& lock, bool* inFile)
{
    if (inFile)
        *inFile = true;
    bool missing = false;
    auto text = readText(m_path, missing);
    if (missing)
        return std::vector<StoreWrite> {};
    std::optional<Entries> entries;
    if (text)
        entries = decodeEntries(*text);
    if (entries && !entries->unreadable)
        return std::move(entries->writes);
    // Not ours, or damaged by something else: kept whole for a person to look
    // at, out of the way of the next write.
    std::string moveError;
    auto movedTo = kit::AtomicFile::setAside(
        lock, m_path, m_folder + "/gamenetwork.damaged-" + GameNetworkSalvage::localStamp(), ".pending", moveError);
    if (!movedTo) {
        kit::Log::write("Game network: the journal " + m_path + " cannot be read nor set aside (" + moveError + ")");
        return std::nullopt;
    }
    const std::string& aside = *movedTo;
    m_setAside = true;
    if (!entries) {
        kit::Log::write("Game network: the journal " + m_path + " cannot be read; set aside as " + aside);
        return std::nullopt;
    }
    // Every entry that reads goes on: back in a journal of their own.
    bool rewritten = replaceLocked(lock, entries->writes);
    if (inFile)
        *inFile = rewritten;
    kit::Log::write("Game network: " + std::to_string(entries->unreadable) + " of the "
        + std::to_string(entries->unreadable + entries->writes.size()) + " entries of the journal " + m_path
        + " cannot be read; set aside as " + aside + ", the other " + std::to_string(entries->writes.size()) + " kept");
    return std::move(entries->writes);
}

bool GameNetworkJournal::replaceLocked(
    const kit::AtomicFile::FolderLock& lock, std::span<const StoreWrite> writes, int* error)
{
    if (writes.empty())
        return ::unlink(m_path.c_str()) == 0 || errno == ENOENT;
    std::string text = encode(writes);
    auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return !kit::AtomicFile::write(lock, m_path, bytes, nullptr, error);
}

bool GameNetworkJournal::rewriteInPlace(
    const kit::AtomicFile::FolderLock& lock, const std::string& before, const std::string& after)
{
    if (!lock.isLocked() || before.empty() || after.size() < before.size())
        return false;
    size_t from
        = static_cast<size_t>(std::mismatch(before.begin(), before.end(), after.begin()).first - before.begin());
    if (from == after.size())
        return true;
    // Within the page that holds the file's last byte: the disk has it
    // already, and a write inside one page is never cut short by a kill.
    size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    size_t last = (before.size() - 1) / page;
    if (from / page != last || (after.size() - 1) / page != last)
        return false;
    int fd = ::open(m_path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    // Only over the file it was read as.
    struct stat info { };
    std::string held(before.size(), '\0');
    bool same = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<uint64_t>(info.st_size) == before.size()
        && ::pread(fd, held.data(), held.size(), 0) == static_cast<ssize_t>(held.size()) && held == before;
    bool written = false;
    if (same) {
        size_t length = after.size() - from;
        ssize_t wrote = ::pwrite(fd, after.data() + from, length, static_cast<off_t>(from));
        written = wrote == static_cast<ssize_t>(length);
        if (!written && wrote > 0) {
            // Cut short after all: back to what it was, which needs no room.
            (void)::pwrite(fd, before.data() + from, before.size() - from, static_cast<off_t>(from));
            (void)::ftruncate(fd, static_cast<off_t>(before.size()));
        }
        written = written && ::fsync(fd) == 0;
    }
    ::close(fd);
    return written;
}

void GameNetworkJournal::removeLeftovers()
{
    struct stat info { };
    if (m_path.empty() || ::stat(m_folder.c_str(), &info) != 0)
        return;
    kit::AtomicFile::FolderLock lock(m_folder);
    kit::AtomicFile::removeLeftovers(lock, m_path);
}

std::vector<StoreWrite> GameNetworkJournal::load(bool* inFile)
{
    if (inFile)
        *inFile = true;
    if (m_path.empty())
        return {};
    removeLeftovers();
    if (!exists())
        return {};
    kit::AtomicFile::FolderLock lock(m_folder);
    return readLocked(lock, inFile).value_or(std::vector<StoreWrite> {});
}

bool GameNetworkJournal::takeSetAside() { return std::exchange(m_setAside, false); }

bool GameNetworkJournal::add(std::span<const StoreWrite> writes)
{
    if (m_path.empty())
        return false;
    if (writes.empty())
        return true;
    kit::AtomicFile::FolderLock lock(m_folder);
    if (!lock.isLocked())
        return false;
    auto kept = readLocked(lock).value_or(std::vector<StoreWrite> {});
    // What the file holds: every copy writes it as encode() does.
    std::string before = kept.empty() ? std::string() : encode(kept);
    std::set<std::string> ids;
    for (const auto& write : kept)
        ids.insert(write.writeId);
    for (const auto& write : writes) {
        if (ids.insert(write.writeId).second)
            kept.push_back(write);
    }
    int error = 0;
    if (replaceLocked(lock, kept, &error))
        return true;
    // No room for the second copy: the new entries go into the one there is.
    if (error != ENOSPC && error != EDQUOT)
        return false;
    bool appended = rewriteInPlace(lock, before, encode(kept));
    if (appended && !std::exchange(m_toldInPlace, true))
        kit::Log::write("Game network: the disk has no room for a new copy of the journal " + m_path
            + "; the new entries were added to it in place");
    return appended;
}

bool GameNetworkJournal::remove(const std::set<std::string>& writeIds)
{
    if (m_path.empty() || writeIds.empty() || !exists())
        return true;
    kit::AtomicFile::FolderLock lock(m_folder);
    auto kept = readLocked(lock);
    if (!kept)
        return true;
    std::erase_if(*kept, [&](const StoreWrite& write) { return writeIds.count(write.writeId) != 0; });
    return replaceLocked(lock, *kept);
}

}
