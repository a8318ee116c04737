#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace kit::AtomicFile {

// An exclusive lock on a folder for as long as it lives, so that copies of the
// program that share the folder take turns at a read-then-write of its files.
// Waits for the lock; holds nothing when the folder cannot be opened.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool isLocked() const { return m_fd >= 0; }

private:
    int m_fd { -1 };
};

// Writes `bytes` to a temporary file beside `path`, flushes it to the disk and
// renames it over `path`, so that the file always holds either the old bytes
// or the new ones, whole. With `modified`, the new file carries that
// modification time. Returns what went wrong, or nothing once the new bytes
// are in place; on failure the temporary is gone and `path` is as it was, and
// `error`, when given, holds the errno of the failure.
//
// The caller holds the lock of the file's folder. The temporary is named
// ".<name>.<pid>.XXXXXX" and locked by its writer for as long as it exists:
// under the folder's lock, an unlocked temporary is the leftover of a writer
// that was killed.
std::optional<std::string> write(const FolderLock& folder, const std::string& path, std::span<const uint8_t> bytes,
    const timespec* modified = nullptr, int* error = nullptr);

// Under the folder's lock, removes the temporaries of `path` that no writer
// will finish: those unlocked, and the ".<name>.XXXXXX" of earlier builds,
// which lock nothing, once they are over a minute old. Returns how many were
// removed; none without the lock.
int removeLeftovers(const FolderLock& folder, const std::string& path);

// Identity of a file as it is on the disk now: a rename over it, or any
// write, gives another one.
struct Stamp {
    uint64_t device { 0 };
    uint64_t inode { 0 };
    int64_t size { 0 };
    timespec modified {};

    bool operator==(const Stamp& other) const;
};
std::optional<Stamp> stampOf(const std::string& path);

// Earlier, later or the same moment.
int compare(const timespec& a, const timespec& b);
// The wall clock. Tests fix what it reads; an empty function restores the
// system's clock.
timespec now();
void setClock(std::function<timespec()> clock);

// `when` in local time as "YYYYMMDD-HHMMSS", the stamp in the names of files
// moved aside.
std::string localStamp(time_t when);
// The same for now().
std::string localStamp();

// Moves a damaged file out of the way so that nothing writes over it:
// renames `path` to "<path>.damaged-YYYYMMDD-HHMMSS" beside it, the local
// time of now(), with "-2", "-3"... after the stamp when that name is taken.
// Never renames over another file. Returns the new path, or nothing with
// `error` set when the file cannot be moved. The caller holds the lock of the
// file's folder.
std::optional<std::string> setAside(const FolderLock& folder, const std::string& path, std::string& error);
// The same under a name of the caller's: "<stem><extension>", or
// "<stem>-2<extension>"... when that is taken.
std::optional<std::string> setAside(const FolderLock& folder, const std::string& path, const std::string& stem,
    const std::string& extension, std::string& error);

}
