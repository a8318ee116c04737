#pragma once

#include "GameNetworkStore.h"
#include "kit/AtomicFile.h"

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace network {

// Writes that the store could not take yet, kept beside it in
// "gamenetwork.pending" so that they outlive the program: a JSON list, oldest
// first, always replaced whole and atomically. Every copy of the game that
// uses the folder shares it; each change is a read, merge and write under the
// folder's lock, so that no copy drops another's writes.
class GameNetworkJournal {
public:
    static constexpr const char* fileName = "gamenetwork.pending";
    // Thousands of games; a bigger file is not one of ours.
    static constexpr size_t maximumSize = 16 << 20;

    void setFolder(const std::string& folder);
    const std::string& path() const { return m_path; }
    bool exists() const;
    // Removes the temporaries that killed saves of the journal left behind.
    void removeLeftovers();

    // Every write it keeps. Temporaries that killed saves left behind are
    // removed; a file that cannot be read is set aside under a dated name,
    // with one log line, and counts as empty.
    std::vector<StoreWrite> load();
    // Adds those it does not keep yet; false when the file cannot be written.
    bool add(std::span<const StoreWrite> writes);
    // Drops the writes with these ids; the file goes once it keeps none.
    bool remove(const std::set<std::string>& writeIds);

    static std::string encode(std::span<const StoreWrite> writes);
    // Nothing when the text is not a journal.
    static std::optional<std::vector<StoreWrite>> decode(std::string_view text);

private:
    // What the file holds now (empty when there is none); nothing when it
    // cannot be read, after setting it aside.
    std::optional<std::vector<StoreWrite>> readLocked();
    bool replaceLocked(const kit::AtomicFile::FolderLock& lock, std::span<const StoreWrite> writes);

    std::string m_folder;
    std::string m_path;
};

}
