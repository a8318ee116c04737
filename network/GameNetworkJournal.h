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
// first, replaced whole and atomically. Where the disk has no room for the
// new copy a replacement needs, new entries go into the file itself, by one
// write within the last page it has already, or not at all. Every copy of the game that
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
    // removed. A file with entries that cannot be read is set aside whole
    // under a dated name, with one log line; those that can be read are
    // returned and kept in a journal of their own (`inFile` says whether that
    // could be written), and a file that is no journal at all counts as empty.
    std::vector<StoreWrite> load(bool* inFile = nullptr);
    // Adds those it does not keep yet; false when the file cannot be written.
    bool add(std::span<const StoreWrite> writes);
    // Drops the writes with these ids; the file goes once it keeps none.
    bool remove(const std::set<std::string>& writeIds);

    // Whether a file was set aside since the last call: the player is told.
    bool takeSetAside();

    static std::string encode(std::span<const StoreWrite> writes);
    struct Entries {
        std::vector<StoreWrite> writes;
        // Entries that are no write.
        size_t unreadable { 0 };
    };
    // Each entry that reads as a write; nothing when the text is not a journal.
    static std::optional<Entries> decodeEntries(std::string_view text);
    // Nothing when the text is not a journal, or any of its entries no write.
    static std::optional<std::vector<StoreWrite>> decode(std::string_view text);

private:
    // What the file holds now (empty when there is none). A file with
    // entries that cannot be read is set aside first; nothing when the file
    // cannot be read at all.
    std::optional<std::vector<StoreWrite>> readLocked(const kit::AtomicFile::FolderLock& lock, bool* inFile = nullptr);
    bool replaceLocked(
        const kit::AtomicFile::FolderLock& lock, std::span<const StoreWrite> writes, int* error = nullptr);
    // Turns the file from `before` into `after` with one write that needs no
    // room the file does not have; false where it cannot, the file as it was
    // (or, when only the flush failed, maybe holding `after`).
    bool rewriteInPlace(const kit::AtomicFile::FolderLock& lock, const std::string& before, const std::string& after);

    std::string m_folder;
    std::string m_path;
    bool m_setAside { false };
    // Whether the log has said that entries went in in place.
    bool m_toldInPlace { false };
};

}
