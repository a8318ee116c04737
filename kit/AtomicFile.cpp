#include "AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kit::AtomicFile {

namespace {

// A writer needs milliseconds; an earlier build's temporary this old is
// nobody's any more.
constexpr time_t leftoverSeconds = 60;
// mkstemp's six letters.
constexpr size_t uniqueLength = 6;

std::string systemError(int error) { return std::error_code(error, std::generic_category()).message(); }

std::function<timespec()>& fixedClock()
{
    static std::function<timespec()> clock;
    return clock;
}

// Renames without replacing: EEXIST when `to` is taken.
int renameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the no-replace rename: look first. The folder's
    // lock keeps the other copies of the program out meanwhile.
    struct stat info { };
    if (::lstat(to.c_str(), &info) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from.c_str(), to.c_str());
}

bool writeAll(int fd, std::span<const uint8_t> bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            // A short write past a size limit leaves no errno of its own.
            if (wrote == 0)
                errno = ENOSPC;
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

bool allDigits(std::string_view text)
{
    if (text.empty())
        return false;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// Whether `entry` is a temporary of `name`: true for ours, which carry the
// writer's process id, false for the form of earlier builds; nothing when it
// is not one.
std::optional<bool> temporaryOf(std::string_view entry, const std::string& name)
{
    std::string prefix = "." + name + ".";
    if (entry.size() <= prefix.size() || entry.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    std::string_view rest = entry.substr(prefix.size());
    if (rest.size() == uniqueLength && rest.find('.') == std::string_view::npos)
        return false;
    auto dot = rest.find('.');
    if (dot == std::string_view::npos || rest.size() - dot - 1 != uniqueLength || !allDigits(rest.substr(0, dot)))
        return std::nullopt;
    return true;
}

}

bool Stamp::operator==(const Stamp& other) const
{
    return device == other.device && inode == other.inode && size == other.size
        && compare(modified, other.modified) == 0;
}

std::optional<Stamp> stampOf(const std::string& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return Stamp { static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino),
        static_cast<int64_t>(info.st_size), info.st_mtim };
}

int compare(const timespec& a, const timespec& b)
{
    if (a.tv_sec != b.tv_sec)
        return a.tv_sec < b.tv_sec ? -1 : 1;
    if (a.tv_nsec != b.tv_nsec)
        return a.tv_nsec < b.tv_nsec ? -1 : 1;
    return 0;
}

timespec now()
{
    if (fixedClock())
        return fixedClock()();
    timespec time {};
    ::clock_gettime(CLOCK_REALTIME, &time);
    return time;
}

void setClock(std::function<timespec()> clock) { fixedClock() = std::move(clock); }

std::string localStamp(time_t when)
{
    std::tm local {};
    localtime_r(&when, &local);
    char text[32];
    size_t length = std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return std::string(text, length);
}

std::string localStamp() { return localStamp(now().tv_sec); }

std::optional<std::string> setAside(const FolderLock& folder, const std::string& path, std::string& error)
{
    return setAside(folder, path, path + ".damaged-" + localStamp(), "", error);
}

std::optional<std::string> setAside(const FolderLock&, const std::string& path, const std::string& stem,
    const std::string& extension, std::string& error)
{
    for (int n = 1;; ++n) {
        std::string target = (n == 1 ? stem : stem + "-" + std::to_string(n)) + extension;
        if (renameNoReplace(path, target) == 0)
            return target;
        if (errno != EEXIST) {
            error = systemError(errno);
            return std::nullopt;
        }
    }
}

std::optional<std::string> write(
    const FolderLock&, const std::string& path, std::span<const uint8_t> bytes, const timespec* modified, int* error)
{
    int failedWith = 0;
    auto fail = [&](const std::string& what) {
        failedWith = errno;
        return what + " (" + systemError(errno) + ")";
    };
    std::filesystem::path target(path);
    std::string temporary = (target.parent_path()
        / ("." + target.filename().string() + "." + std::to_string(::getpid()) + "." + std::string(uniqueLength, 'X')))
                                .string();
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        std::string failure = fail("cannot create a temporary file");
        if (error)
            *error = failedWith;
        return failure;
    }
    // Held until the file is renamed or removed: the mark of a live writer.
    // The folder's lock keeps everyone from looking before it is taken.
    ::flock(fd, LOCK_EX);
    std::optional<std::string> failure;
    if (!writeAll(fd, bytes))
        failure = fail("cannot write");
    else if (modified) {
        const timespec times[2] = { { 0, UTIME_OMIT }, *modified };
        if (::futimens(fd, times) != 0)
            failure = fail("cannot set its time");
    }
    if (!failure && ::fsync(fd) != 0)
        failure = fail("cannot flush");
    if (!failure && ::rename(temporary.c_str(), path.c_str()) != 0)
        failure = fail("cannot replace the file");
    if (failure)
        ::unlink(temporary.c_str());
    if (::close(fd) != 0 && !failure)
        failure = fail("cannot close");
    if (failure) {
        if (error)
            *error = failedWith;
        return failure;
    }
    // Make the rename itself durable; the new file is in place either way.
    int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return std::nullopt;
}

int removeLeftovers(const FolderLock& lock, const std::string& path)
{
    if (!lock.isLocked())
        return 0;
    std::filesystem::path target(path);
    std::string folder = target.parent_path().string();
    std::string name = target.filename().string();
    DIR* directory = ::opendir(folder.c_str());
    if (!directory)
        return 0;
    int removed = 0;
    time_t current = ::time(nullptr);
    while (dirent* entry = ::readdir(directory)) {
        auto ours = temporaryOf(entry->d_name, name);
        if (!ours)
            continue;
        std::string candidate = folder + "/" + entry->d_name;
        int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info { };
        bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
        bool old = current - info.st_mtim.tv_sec > leftoverSeconds;
        // A writer at work holds the lock on its temporary.
        bool unlocked = regular && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (unlocked && (*ours || old) && ::unlink(candidate.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    ::closedir(directory);
    return removed;
}

FolderLock::FolderLock(const std::string& folder)
{
    m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0)
        return;
    while (::flock(m_fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(m_fd);
            m_fd = -1;
            return;
        }
    }
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

}
