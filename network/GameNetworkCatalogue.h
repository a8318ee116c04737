#pragma once

#include <optional>
#include <string>
#include <vector>

namespace network {

// Titles of the leaderboards and achievements the service knows, in the
// order the dashboard lists them. Read from network/catalogue.json in the
// resource folder; ids missing from it are shown by id.
class GameNetworkCatalogue {
public:
    struct Entry {
        std::string id;
        std::string title;
        std::string detail;
    };

    // A missing or malformed file gives an empty catalogue and one log line;
    // malformed entries are skipped.
    static GameNetworkCatalogue load(const std::string& path);
    // Nothing when the text is not a JSON object.
    static std::optional<GameNetworkCatalogue> parse(const std::string& json);
    static std::string defaultPath();

    const std::vector<Entry>& leaderboards() const { return m_leaderboards; }
    const std::vector<Entry>& achievements() const { return m_achievements; }
    const Entry* leaderboard(const std::string& id) const;
    const Entry* achievement(const std::string& id) const;
    // The title, or the id itself when the catalogue does not know it.
    std::string leaderboardTitle(const std::string& id) const;
    std::string achievementTitle(const std::string& id) const;

private:
    std::vector<Entry> m_leaderboards;
    std::vector<Entry> m_achievements;
};

}
