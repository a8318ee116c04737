#include "GameSettings.h"

#include "kit/AtomicFile.h"
#include "kit/KeyedArchive.h"
#include "kit/Log.h"
#include "kit/Paths.h"

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr const char* dataFileName = "quillixData";

using kit::KeyedArchive;

std::string systemError(int error) { return std::error_code(error, std::generic_category()).message(); }

// Reads the whole file, refusing anything larger than a keyed archive may be
// so that a huge file is never read into memory. Opening does not wait: a
// named pipe in place of the file would otherwise hold up the launch.
// `modified` is the time of the bytes read.
std::optional<std::vector<uint8_t>> readFile(
    const std::string& path, size_t limit, std::string& error, timespec* modified = nullptr)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = "cannot be opened (" + systemError(errno) + ")";
        return std::nullopt;
    }
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = "is not a regular file";
        return std::nullopt;
    }
    if (modified)
        *modified = info.st_mtim;
    if (static_cast<uint64_t>(info.st_size) > limit) {
        ::close(fd);
        error = "is too large";
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(limit + 1);
    size_t used = 0;
    while (used < bytes.size()) {
        ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = "cannot be read (" + systemError(errno) + ")";
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0)
            break;
        used += static_cast<size_t>(got);
    }
    ::close(fd);
    if (used > limit) {
        error = "is too large";
        return std::nullopt;
    }
    bytes.resize(used);
    return bytes;
}

std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const auto& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

}

std::string GameSettings::dataFilePath(const std::string& fileName)
{
    return (std::filesystem::path(kit::Paths::documentsDirectory()) / fileName).string();
}

GameSettings::DataFileContents GameSettings::readDataFile(std::span<const uint8_t> bytes)
{
    DataFileContents contents;
    auto ignored = [&](std::string why) {
        contents.previousScore = GameStatistics {};
        contents.error = std::move(why);
        return contents;
    };

    auto decoded = KeyedArchive::decode(bytes);
    if (!decoded)
        return ignored(KeyedArchive::describe(decoded.error));
    // The platform decodes a missing object, or its null, as nil, and a
    // record read from nil is absent.
    const KeyedArchive::Value* data = decoded.top.find("data");
    if (!data || data->isNull())
        return contents;
    if (!data->dictionary())
        return ignored("\"data\" is not a dictionary");
    const KeyedArchive::Value* record = data->dictionary()->find("previousScore");
    if (!record)
        return contents;
    if (!record->dictionary())
        return ignored("\"previousScore\" is not a dictionary");

    GameStatistics statistics;
    for (const auto& [key, value] : *record->dictionary()) {
        // Percentages only: anything that would not make a finite float is
        // left out, so a reader finds no value there and takes 0.
        auto number = value.number();
        if (number && std::isfinite(*number) && std::fabs(*number) <= FLT_MAX)
            statistics[key] = static_cast<float>(*number);
        else
            contents.droppedKeys.push_back(key);
    }
    contents.previousScore = std::move(statistics);
    return contents;
}

std::vector<uint8_t> GameSettings::writeDataFile(const std::optional<GameStatistics>& previousScore)
{
    KeyedArchive::Dictionary data;
    if (previousScore) {
        KeyedArchive::Dictionary record;
        for (const auto& [key, value] : *previousScore)
            record.set(key, static_cast<double>(value));
        data.set("previousScore", std::move(record));
    }
    return KeyedArchive::encode({ { "data", std::move(data) } });
}

namespace {

// Why the file at `path` cannot be read as a data file, or nothing when it
// can; `contents` and `modified` are then what it holds.
std::optional<std::string> readDataFileAt(
    const std::string& path, GameSettings::DataFileContents& contents, timespec& modified)
{
    std::string problem;
    auto bytes = readFile(path, KeyedArchive::maxInputSize, problem, &modified);
    if (!bytes)
        return "it " + problem;
    contents = GameSettings::readDataFile(*bytes);
    return contents.error;
}

}

void GameSettings::loadData()
{
    std::string folder = kit::Paths::documentsDirectory();
    std::string path = dataFilePath(dataFileName);
    std::error_code error;
    // No folder, no file: the first launch.
    if (!std::filesystem::is_directory(folder, error))
        return;
    // Another copy's save waits until the file is read or moved aside.
    kit::AtomicFile::FolderLock lock(folder);
    if (int removed = kit::AtomicFile::removeLeftovers(lock, path))
        kit::Log::format("Removed %d unfinished save%s of the data file", removed, removed == 1 ? "" : "s");
    if (!std::filesystem::exists(path, error))
        return;

    // The stamp first: a save by another copy while we read makes the next
    // save look again rather than overwrite it.
    auto stamp = kit::AtomicFile::stampOf(path);
    DataFileContents contents;
    timespec modified {};
    if (auto unreadable = readDataFileAt(path, contents, modified)) {
        if (!std::filesystem::exists(path, error))
            return;
        m_previousScore = GameStatistics {};
        m_previousScoreTime = {};
        // Not seen: should it stay, the next save looks at it again first.
        m_dataFileSeen.reset();
        std::string moveError;
        if (auto aside = kit::AtomicFile::setAside(lock, path, moveError))
            kit::Log::format("Ignored the data file %s: %s; moved it aside as %s", path.c_str(), unreadable->c_str(),
                aside->c_str());
        else
            kit::Log::format("Ignored the data file %s: %s; it could not be moved aside (%s)", path.c_str(),
                unreadable->c_str(), moveError.c_str());
        return;
    }
    m_dataFileSeen = stamp;
    m_previousScore = std::move(contents.previousScore);
    m_previousScoreTime = modified;
    if (!contents.droppedKeys.empty())
        kit::Log::format("Left out values of the data file's previous score that are not numbers: %s",
            joined(contents.droppedKeys).c_str());
}

bool GameSettings::mayReplaceFileOnDisk(const kit::AtomicFile::FolderLock& lock, const std::string& path)
{
    auto stamp = kit::AtomicFile::stampOf(path);
    // Nobody else wrote it since we last read or wrote it.
    if (!stamp || stamp == m_dataFileSeen)
        return true;
    DataFileContents contents;
    timespec modified {};
    if (auto unreadable = readDataFileAt(path, contents, modified)) {
        std::string moveError;
        if (auto aside = kit::AtomicFile::setAside(lock, path, moveError)) {
            kit::Log::format("Moved the data file %s aside as %s before saving: %s", path.c_str(), aside->c_str(),
                unreadable->c_str());
            return true;
        }
        kit::Log::format("Could not save the data file %s: the file there cannot be read (%s) nor moved aside (%s)",
            path.c_str(), unreadable->c_str(), moveError.c_str());
        return false;
    }
    if (kit::AtomicFile::compare(modified, m_previousScoreTime) <= 0)
        return true;
    m_previousScore = std::move(contents.previousScore);
    m_previousScoreTime = modified;
    m_dataFileSeen = kit::AtomicFile::stampOf(path);
    kit::Log::format("Kept the newer previous score that another copy of the game saved in %s", path.c_str());
    return false;
}

void GameSettings::saveData()
{
    std::string path = dataFilePath(dataFileName);
    auto bytes = writeDataFile(m_previousScore);
    if (bytes.empty()) {
        kit::Log::format("Could not save the data file %s: the archive could not be made", path.c_str());
        return;
    }
    std::string folder = kit::Paths::documentsDirectory();
    if (!kit::Paths::ensureDirectory(folder)) {
        kit::Log::format("Could not save the data file %s: the folder cannot be created", path.c_str());
        return;
    }
    // Another copy of the game may be saving into the same folder: look and
    // write in one turn.
    kit::AtomicFile::FolderLock lock(folder);
    if (!mayReplaceFileOnDisk(lock, path))
        return;
    if (auto failure = kit::AtomicFile::write(lock, path, bytes, &m_previousScoreTime)) {
        kit::Log::format("Could not save the data file %s: %s", path.c_str(), failure->c_str());
        return;
    }
    m_dataFileSeen = kit::AtomicFile::stampOf(path);
}
