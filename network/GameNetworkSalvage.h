#pragma once

#include "GameNetworkStore.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace network::GameNetworkSalvage {

// A score as it was stored, its row id and write id included.
struct SalvagedScore {
    int64_t id { 0 };
    ScoreRecord record;
    std::optional<std::string> writeId;
};

struct Salvaged {
    std::vector<SalvagedScore> scores;
    std::vector<AchievementRecord> achievements;
};

// Renames a damaged database and its write-ahead log to
// "<name>.damaged-YYYYMMDD-HHMMSS.sqlite" (and "-wal") beside it, and removes
// its shared-memory index, which holds nothing of the player's. Returns the
// new path, or nothing when the file cannot be moved.
std::optional<std::string> setAside(const std::string& path);

// The local time as "YYYYMMDD-HHMMSS", the stamp in the names of set-aside files.
std::string localStamp();
// The wall clock the stamp reads (seconds since the epoch); an empty
// function is the system clock.
void setClock(std::function<int64_t()> clock);

// What can still be read from a damaged database file and its write-ahead
// log, neither of which is changed: the committed frames of the log are laid
// over the file in memory, a header that is not one is rebuilt there, and each
// table is read from both ends up to the first damaged page.
Salvaged read(const std::string& path);

// The same, from the bytes of the file and of its log.
Salvaged readImage(std::vector<uint8_t> image, std::span<const uint8_t> log);

}
