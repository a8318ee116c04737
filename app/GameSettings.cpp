#include "GameSettings.h"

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
std::optional<std::vector<uint8_t>> readFile(const std::string& path, size_t limit, std::string& error)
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

bool writeAll(int fd, std::span<const uint8_t> bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// Writes a temporary file beside the target, flushes it to disk and renames
// it over the target, so that the target always holds either the old bytes or
// the new ones, whole. Returns what went wrong, or nothing.
std::string writeAtomically(const std::string& path, std::span<const uint8_t> bytes)
{
    std::filesystem::path target(path);
    std::string temporary = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return "cannot create a temporary file (" + systemError(errno) + ")";
    std::string failure;
    if (!writeAll(fd, bytes))
        failure = "cannot write (" + systemError(errno) + ")";
    else if (::fsync(fd) != 0)
        failure = "cannot flush (" + systemError(errno) + ")";
    if (::close(fd) != 0 && failure.empty())
        failure = "cannot close (" + systemError(errno) + ")";
    if (failure.empty() && ::rename(temporary.c_str(), path.c_str()) != 0)
        failure = "cannot replace the file (" + systemError(errno) + ")";
    if (!failure.empty()) {
        ::unlink(temporary.c_str());
        return failure;
    }
    // Make the rename itself durable; the new file is in place either way.
    int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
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

void GameSettings::loadData()
{
    std::string path = dataFilePath(dataFileName);
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return;

    std::string problem;
    auto bytes = readFile(path, KeyedArchive::maxInputSize, problem);
    if (!bytes) {
        m_previousScore = GameStatistics {};
        kit::Log::format("Ignored the data file %s: it %s", path.c_str(), problem.c_str());
        return;
    }
    auto contents = readDataFile(*bytes);
    m_previousScore = std::move(contents.previousScore);
    if (!contents.error.empty())
        kit::Log::format("Ignored the data file %s: %s", path.c_str(), contents.error.c_str());
    else if (!contents.droppedKeys.empty())
        kit::Log::format("Left out values of the data file's previous score that are not numbers: %s",
            joined(contents.droppedKeys).c_str());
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
    if (auto failure = writeAtomically(path, bytes); !failure.empty())
        kit::Log::format("Could not save the data file %s: %s", path.c_str(), failure.c_str());
}
