#include "GameNetworkCatalogue.h"

#include "kit/Log.h"
#include "kit/Paths.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace network {

namespace {

// Nobody writes a catalogue this big; refusing it keeps a stray file from
// stalling the dashboard.
constexpr std::streamoff maximumFileSize = 1 << 20;

std::vector<GameNetworkCatalogue::Entry> entriesOf(const nlohmann::json& list)
{
    std::vector<GameNetworkCatalogue::Entry> entries;
    if (!list.is_array())
        return entries;
    for (const auto& item : list) {
        if (!item.is_object())
            continue;
        auto id = item.find("id");
        auto title = item.find("title");
        if (id == item.end() || !id->is_string() || id->get<std::string>().empty())
            continue;
        GameNetworkCatalogue::Entry entry { id->get<std::string>(), id->get<std::string>(), {} };
        if (title != item.end() && title->is_string() && !title->get<std::string>().empty())
            entry.title = title->get<std::string>();
        if (auto detail = item.find("detail"); detail != item.end() && detail->is_string())
            entry.detail = detail->get<std::string>();
        entries.push_back(std::move(entry));
    }
    return entries;
}

const GameNetworkCatalogue::Entry* find(const std::vector<GameNetworkCatalogue::Entry>& entries, const std::string& id)
{
    for (const auto& entry : entries) {
        if (entry.id == id)
            return &entry;
    }
    return nullptr;
}

}

std::string GameNetworkCatalogue::defaultPath() { return kit::Paths::resourceDirectory() + "/network/catalogue.json"; }

GameNetworkCatalogue GameNetworkCatalogue::load(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        kit::Log::write("Game network: no catalogue at " + path + "; boards and awards are shown by id");
        return {};
    }
    file.seekg(0, std::ios::end);
    auto size = static_cast<std::streamoff>(file.tellg());
    file.seekg(0, std::ios::beg);
    if (size < 0 || size > maximumFileSize) {
        kit::Log::write("Game network: the catalogue at " + path + " is too large; boards and awards are shown by id");
        return {};
    }
    std::stringstream contents;
    contents << file.rdbuf();
    auto catalogue = parse(contents.str());
    if (!catalogue) {
        kit::Log::write("Game network: the catalogue at " + path + " is not valid; boards and awards are shown by id");
        return {};
    }
    return std::move(*catalogue);
}

std::optional<GameNetworkCatalogue> GameNetworkCatalogue::parse(const std::string& text)
{
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    GameNetworkCatalogue catalogue;
    if (auto boards = json.find("leaderboards"); boards != json.end())
        catalogue.m_leaderboards = entriesOf(*boards);
    if (auto awards = json.find("achievements"); awards != json.end())
        catalogue.m_achievements = entriesOf(*awards);
    return catalogue;
}

const GameNetworkCatalogue::Entry* GameNetworkCatalogue::leaderboard(const std::string& id) const
{
    return find(m_leaderboards, id);
}

const GameNetworkCatalogue::Entry* GameNetworkCatalogue::achievement(const std::string& id) const
{
    return find(m_achievements, id);
}

std::string GameNetworkCatalogue::leaderboardTitle(const std::string& id) const
{
    const auto* entry = leaderboard(id);
    return entry ? entry->title : id;
}

std::string GameNetworkCatalogue::achievementTitle(const std::string& id) const
{
    const auto* entry = achievement(id);
    return entry ? entry->title : id;
}

}
