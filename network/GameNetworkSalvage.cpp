#include "GameNetworkSalvage.h"

#include "SqlStatement.h"
#include "kit/AtomicFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace network::GameNetworkSalvage {

namespace {

constexpr size_t headerSize = 100;
constexpr size_t walHeaderSize = 32;
constexpr size_t frameHeaderSize = 24;
// Over a million scores; a bigger file is not read into memory.
constexpr uint64_t maximumImageSize = uint64_t(64) << 20;
constexpr char magic[] = "SQLite format 3";
constexpr uint32_t walMagic = 0x377f0682;

uint32_t bigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

void putBigEndian32(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value >> 24);
    p[1] = static_cast<uint8_t>(value >> 16);
    p[2] = static_cast<uint8_t>(value >> 8);
    p[3] = static_cast<uint8_t>(value);
}

bool validPageSize(uint32_t size) { return size >= 512 && size <= 65536 && (size & (size - 1)) == 0; }

std::optional<std::vector<uint8_t>> readWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::nullopt;
    file.seekg(0, std::ios::end);
    auto size = static_cast<std::streamoff>(file.tellg());
    if (size < 0 || static_cast<uint64_t>(size) > maximumImageSize)
        return std::nullopt;
    file.seekg(0, std::ios::beg);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    file.read(reinterpret_cast<char*>(bytes.data()), size);
    if (!file)
        return std::nullopt;
    return bytes;
}

// The write-ahead log's running checksum over 8-byte steps, in the byte order
// its magic number names.
void walChecksum(bool bigEndianWords, const uint8_t* data, size_t length, uint32_t sums[2])
{
    for (size_t i = 0; i + 8 <= length; i += 8) {
        uint32_t x0;
        uint32_t x1;
        if (bigEndianWords) {
            x0 = bigEndian32(data + i);
            x1 = bigEndian32(data + i + 4);
        } else {
            x0 = uint32_t(data[i]) | (uint32_t(data[i + 1]) << 8) | (uint32_t(data[i + 2]) << 16)
                | (uint32_t(data[i + 3]) << 24);
            x1 = uint32_t(data[i + 4]) | (uint32_t(data[i + 5]) << 8) | (uint32_t(data[i + 6]) << 16)
                | (uint32_t(data[i + 7]) << 24);
        }
        sums[0] += x0 + sums[1];
        sums[1] += x1 + sums[0];
    }
}

// Lays the log's committed frames over the image; returns the log's page
// size, or 0 when the log is empty or not one.
uint32_t applyLog(std::vector<uint8_t>& image, std::span<const uint8_t> log)
{
    if (log.size() < walHeaderSize)
        return 0;
    uint32_t logMagic = bigEndian32(log.data());
    if ((logMagic & ~uint32_t(1)) != walMagic)
        return 0;
    bool bigEndianWords = (logMagic & 1) != 0;
    uint32_t pageSize = bigEndian32(log.data() + 8);
    if (!validPageSize(pageSize))
        return 0;
    uint32_t sums[2] = { 0, 0 };
    walChecksum(bigEndianWords, log.data(), 24, sums);
    if (sums[0] != bigEndian32(log.data() + 24) || sums[1] != bigEndian32(log.data() + 28))
        return 0;
    const uint8_t* salts = log.data() + 16;

    std::map<uint32_t, const uint8_t*> uncommitted;
    size_t frameSize = frameHeaderSize + pageSize;
    for (size_t offset = walHeaderSize; offset + frameSize <= log.size(); offset += frameSize) {
        const uint8_t* frame = log.data() + offset;
        if (std::memcmp(frame + 8, salts, 8) != 0)
            break;
        walChecksum(bigEndianWords, frame, 8, sums);
        walChecksum(bigEndianWords, frame + frameHeaderSize, pageSize, sums);
        if (sums[0] != bigEndian32(frame + 16) || sums[1] != bigEndian32(frame + 20))
            break;
        uint32_t page = bigEndian32(frame);
        if (page == 0)
            break;
        uncommitted[page] = frame + frameHeaderSize;
        if (uint32_t pagesAfterCommit = bigEndian32(frame + 4)) {
            image.resize(size_t(pagesAfterCommit) * pageSize, 0);
            for (auto [number, data] : uncommitted) {
                if (number <= pagesAfterCommit)
                    std::memcpy(image.data() + size_t(number - 1) * pageSize, data, pageSize);
            }
            uncommitted.clear();
        }
    }
    return pageSize;
}

bool headerIsSound(const std::vector<uint8_t>& image)
{
    if (image.size() < headerSize || std::memcmp(image.data(), magic, sizeof magic) != 0)
        return false;
    uint32_t pageSize = (uint32_t(image[16]) << 8) | image[17];
    if (pageSize == 1)
        pageSize = 65536;
    uint32_t encoding = bigEndian32(image.data() + 56);
    return validPageSize(pageSize) && image[21] == 64 && image[22] == 32 && image[23] == 32 && encoding >= 1
        && encoding <= 3;
}

// A plain header for a file of this page size: UTF-8, no free list, its size
// taken from the file's own length.
void rebuildHeader(std::vector<uint8_t>& image, uint32_t pageSize)
{
    std::fill(image.begin(), image.begin() + headerSize, 0);
    std::memcpy(image.data(), magic, sizeof magic);
    image[16] = static_cast<uint8_t>(pageSize == 65536 ? 0 : pageSize >> 8);
    image[17] = static_cast<uint8_t>(pageSize == 65536 ? 1 : pageSize & 0xff);
    image[21] = 64;
    image[22] = 32;
    image[23] = 32;
    putBigEndian32(image.data() + 24, 1);
    putBigEndian32(image.data() + 40, 1);
    putBigEndian32(image.data() + 44, 4);
    putBigEndian32(image.data() + 56, 1);
    putBigEndian32(image.data() + 96, SQLITE_VERSION_NUMBER);
}

// Rows read from one end, then the other, each up to the first error.
template<typename Row> void readBothWays(sqlite3* db, const std::array<std::string_view, 2>& queries, Row&& row)
{
    for (auto sql : queries) {
        SqlStatement statement(db, sql);
        while (statement.step())
            row(statement);
    }
}

Salvaged readDatabase(sqlite3* db)
{
    Salvaged salvaged;
    std::map<int64_t, SalvagedScore> scores;
    auto scoreRow = [&](const SqlStatement& row) {
        SalvagedScore score { row.int64At(0), { row.textAt(1), row.int64At(2), row.textAt(3), row.int64At(4) }, {} };
        if (!row.isNull(5))
            score.writeId = row.textAt(5);
        scores.emplace(score.id, std::move(score));
    };
    if (SqlStatement(db, "SELECT write_id FROM scores LIMIT 0").isValid()) {
        readBothWays(db,
            { "SELECT id, leaderboard, score, player, posted_at, write_id FROM scores ORDER BY id ASC",
                "SELECT id, leaderboard, score, player, posted_at, write_id FROM scores ORDER BY id DESC" },
            scoreRow);
    } else {
        readBothWays(db,
            { "SELECT id, leaderboard, score, player, posted_at, NULL FROM scores ORDER BY id ASC",
                "SELECT id, leaderboard, score, player, posted_at, NULL FROM scores ORDER BY id DESC" },
            scoreRow);
    }
    for (auto& [id, score] : scores)
        salvaged.scores.push_back(std::move(score));

    std::map<std::string, AchievementRecord> awards;
    readBothWays(db,
        { "SELECT achievement, percent, completed_at, updated_at FROM achievements ORDER BY rowid ASC",
            "SELECT achievement, percent, completed_at, updated_at FROM achievements ORDER BY rowid DESC" },
        [&](const SqlStatement& row) {
            AchievementRecord record { row.textAt(0), row.doubleAt(1), row.optionalInt64At(2), row.int64At(3) };
            if (std::isnan(record.percentComplete))
                return;
            record.percentComplete = std::clamp(record.percentComplete, 0.0, 100.0);
            awards.emplace(record.achievementId, std::move(record));
        });
    for (auto& [id, record] : awards)
        salvaged.achievements.push_back(std::move(record));
    return salvaged;
}

// Opens the image as a read-only database in memory and reads it.
Salvaged readImageAs(const std::vector<uint8_t>& image)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        return {};
    }
    auto size = static_cast<sqlite3_int64>(image.size());
    auto* buffer
        = static_cast<unsigned char*>(sqlite3_malloc64(static_cast<sqlite3_uint64>(std::max<size_t>(image.size(), 1))));
    if (!buffer) {
        sqlite3_close_v2(db);
        return {};
    }
    std::memcpy(buffer, image.data(), image.size());
    Salvaged salvaged;
    if (sqlite3_deserialize(
            db, "main", buffer, size, size, SQLITE_DESERIALIZE_READONLY | SQLITE_DESERIALIZE_FREEONCLOSE)
        == SQLITE_OK)
        salvaged = readDatabase(db);
    sqlite3_close_v2(db);
    return salvaged;
}

bool exists(const std::string& path)
{
    struct stat info { };
    return ::lstat(path.c_str(), &info) == 0;
}

}

namespace {
std::function<int64_t()>& stampClock()
{
    static std::function<int64_t()> clock;
    return clock;
}
}

void setClock(std::function<int64_t()> clock) { stampClock() = std::move(clock); }

std::string localStamp()
{
    std::time_t now = stampClock() ? static_cast<std::time_t>(stampClock()()) : std::time(nullptr);
    return kit::AtomicFile::localStamp(now);
}

std::optional<std::string> setAside(const std::string& path)
{
    std::string stem = path;
    if (stem.size() > 7 && stem.ends_with(".sqlite"))
        stem.resize(stem.size() - 7);
    std::string base = stem + ".damaged-" + localStamp();
    std::string target = base + ".sqlite";
    for (int n = 2; exists(target) || exists(target + "-wal") || exists(target + "-journal"); ++n)
        target = base + "-" + std::to_string(n) + ".sqlite";
    if (::rename(path.c_str(), target.c_str()) != 0)
        return std::nullopt;
    // The log and a rollback journal belong to the file: a fresh file beside
    // them would take their pages for its own.
    for (const char* companion : { "-wal", "-journal" }) {
        std::string from = path + companion;
        if (exists(from) && ::rename(from.c_str(), (target + companion).c_str()) != 0) {
            ::rename(target.c_str(), path.c_str());
            return std::nullopt;
        }
    }
    ::unlink((path + "-shm").c_str());
    return target;
}

Salvaged readImage(std::vector<uint8_t> image, std::span<const uint8_t> log)
{
    uint32_t logPageSize = applyLog(image, log);
    if (image.size() < headerSize)
        return {};
    if (headerIsSound(image)) {
        // A file in memory has no log of its own: it was laid over already.
        image[18] = 1;
        image[19] = 1;
        return readImageAs(image);
    }
    // Which page size the file had is not known any more: the one that reads
    // the most is it.
    std::vector<uint32_t> sizes;
    if (logPageSize)
        sizes.push_back(logPageSize);
    else
        sizes = { 4096, 1024, 2048, 8192, 16384, 32768, 65536, 512 };
    Salvaged best;
    for (uint32_t pageSize : sizes) {
        std::vector<uint8_t> candidate = image;
        candidate.resize((candidate.size() + pageSize - 1) / pageSize * pageSize, 0);
        rebuildHeader(candidate, pageSize);
        auto salvaged = readImageAs(candidate);
        if (salvaged.scores.size() + salvaged.achievements.size() > best.scores.size() + best.achievements.size())
            best = std::move(salvaged);
    }
    return best;
}

Salvaged read(const std::string& path)
{
    auto image = readWhole(path);
    if (!image)
        return {};
    auto log = readWhole(path + "-wal");
    return readImage(std::move(*image), log ? std::span<const uint8_t>(*log) : std::span<const uint8_t>());
}

}
