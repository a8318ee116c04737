#pragma once

#include "kit/AtomicFile.h"

#include <cstdint>
#include <ctime>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The record of one finished game: "speed", "attention" and "reaction",
// single-precision percentages. A missing key reads as 0.
using GameStatistics = std::map<std::string, float>;

// The game's one settings record: the current difficulty's configuration,
// the sound switch and the previous game's results (the only field stored).
class GameSettings {
public:
    GameSettings() = default;

    int32_t gridSize() const { return m_gridSize; }
    void setGridSize(int32_t v) { m_gridSize = v; }
    int32_t steps() const { return m_steps; }
    void setSteps(int32_t v) { m_steps = v; }
    int32_t totalTime() const { return m_totalTime; }
    void setTotalTime(int32_t v) { m_totalTime = v; }
    int32_t perIncrement() const { return m_perIncrement; }
    void setPerIncrement(int32_t v) { m_perIncrement = v; }
    int32_t noRounds() const { return m_noRounds; }
    void setNoRounds(int32_t v) { m_noRounds = v; }
    int32_t difficultyExtra() const { return m_difficultyExtra; }
    void setDifficultyExtra(int32_t v) { m_difficultyExtra = v; }
    int32_t noNos() const { return m_noNos; }
    void setNoNos(int32_t v) { m_noNos = v; }
    // Absent (nullopt) is not the empty text: "" means "no leaderboard".
    const std::optional<std::string>& highscoreCode() const { return m_highscoreCode; }
    void setHighscoreCode(std::optional<std::string> v) { m_highscoreCode = std::move(v); }
    const std::optional<std::string>& selectedDifficulty() const { return m_selectedDifficulty; }
    void setSelectedDifficulty(std::optional<std::string> v) { m_selectedDifficulty = std::move(v); }
    // Absent when the data file held no record; empty before any finished game.
    const std::optional<GameStatistics>& previousScore() const { return m_previousScore; }
    // A new record is dated now: of two copies of the game, the one whose
    // record is newer wins the data file.
    void setPreviousScore(std::optional<GameStatistics> v)
    {
        m_previousScore = std::move(v);
        m_previousScoreTime = kit::AtomicFile::now();
    }
    const std::vector<std::string>& availableFunctions() const { return m_availableFunctions; }
    void setAvailableFunctions(std::vector<std::string> v) { m_availableFunctions = std::move(v); }
    bool soundOn() const { return m_soundOn; }
    void setSoundOn(bool v) { m_soundOn = v; }

    // Full path of a file in the documents directory.
    static std::string dataFilePath(const std::string& fileName);
    // Reads previousScore from "quillixData" when the file exists. A file
    // that cannot be read leaves an empty record and is moved aside as
    // "quillixData.damaged-YYYYMMDD-HHMMSS", in one log line. Temporaries
    // that killed saves left behind are removed first.
    void loadData();
    // Writes "quillixData" from previousScore, atomically: a failed write
    // logs one line and leaves the previous file as it was. The file's
    // modification time is the record's: the moment its game ended (the
    // epoch for the empty record). When another copy of the game has saved
    // a newer record since this one loaded or saved the file, that record is
    // kept, in the file and here, and nothing is written. A file there that
    // cannot be read is moved aside first, and is never written over.
    void saveData();

    // What the bytes of a data file hold. previousScore is absent when the
    // archive has no "data" or no "previousScore" in it; error, when there is
    // one, says why a file was ignored (and then previousScore is the empty
    // record).
    // Entries of the record that are not finite numbers are left out and
    // named in droppedKeys.
    struct DataFileContents {
        std::optional<GameStatistics> previousScore;
        std::optional<std::string> error;
        std::vector<std::string> droppedKeys;
    };
    static DataFileContents readDataFile(std::span<const uint8_t> bytes);
    static std::vector<uint8_t> writeDataFile(const std::optional<GameStatistics>& previousScore);

private:
    // False when the file holds a newer record that another copy saved (it
    // is then taken as ours), or cannot be read and cannot be moved aside.
    bool mayReplaceFileOnDisk(const kit::AtomicFile::FolderLock& lock, const std::string& path);

    int32_t m_gridSize { 0 };
    int32_t m_steps { 0 };
    int32_t m_totalTime { 0 };
    int32_t m_perIncrement { 0 };
    int32_t m_noRounds { 15 };
    int32_t m_difficultyExtra { 0 };
    int32_t m_noNos { 2 };
    std::optional<std::string> m_highscoreCode;
    std::optional<std::string> m_selectedDifficulty;
    std::optional<GameStatistics> m_previousScore { GameStatistics {} };
    timespec m_previousScoreTime {};
    // The data file as this copy last read or wrote it.
    std::optional<kit::AtomicFile::Stamp> m_dataFileSeen;
    std::vector<std::string> m_availableFunctions;
    bool m_soundOn { true };
};
