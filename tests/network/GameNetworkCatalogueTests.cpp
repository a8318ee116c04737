#include "NetworkTestSupport.h"
#include "app/AchievementIds.h"
#include "app/DifficultyPresets.h"
#include "network/GameNetworkCatalogue.h"

#include <gtest/gtest.h>

using network::GameNetworkCatalogue;

namespace {

TEST(GameNetworkCatalogueTest, TheShippedCatalogueTitlesEveryBoardAndAwardTheGameUses)
{
    auto catalogue = GameNetworkCatalogue::load(QUILLIX_SOURCE_DIR "/resources/network/catalogue.json");
    // Every difficulty's board but Unending's, which has none.
    std::vector<std::string> boards;
    for (const auto& preset : difficultyPresets) {
        if (!preset.highscoreCode.empty())
            boards.emplace_back(preset.highscoreCode);
    }
    ASSERT_EQ(boards.size(), 4u);
    for (const auto& id : boards) {
        SCOPED_TRACE(id);
        ASSERT_NE(catalogue.leaderboard(id), nullptr);
        EXPECT_NE(catalogue.leaderboardTitle(id), id);
    }
    for (const char* id : AchievementIds::all) {
        SCOPED_TRACE(id);
        ASSERT_NE(catalogue.achievement(id), nullptr);
        EXPECT_NE(catalogue.achievementTitle(id), id);
        EXPECT_FALSE(catalogue.achievement(id)->detail.empty());
    }
    // Listed in the order the dashboard shows them.
    ASSERT_EQ(catalogue.leaderboards().size(), boards.size());
    EXPECT_EQ(catalogue.leaderboards().front().title, "Easy");
    EXPECT_EQ(catalogue.leaderboards().back().title, "Expert");
}

TEST(GameNetworkCatalogueTest, KeepsTheGoodEntriesOfAPartlyMalformedFile)
{
    auto catalogue = GameNetworkCatalogue::parse(R"({
        "leaderboards": [ { "id": "1", "title": "One" }, { "title": "no id" }, 7, { "id": "" },
                          { "id": "2" }, { "id": "3", "title": 5 } ],
        "achievements": { "id": "not a list" }
    })");
    ASSERT_TRUE(catalogue.has_value());
    ASSERT_EQ(catalogue->leaderboards().size(), 3u);
    EXPECT_EQ(catalogue->leaderboardTitle("1"), "One");
    // An entry without a usable title is shown by its id.
    EXPECT_EQ(catalogue->leaderboardTitle("2"), "2");
    EXPECT_EQ(catalogue->leaderboardTitle("3"), "3");
    EXPECT_TRUE(catalogue->achievements().empty());
    EXPECT_EQ(catalogue->achievementTitle("450744"), "450744");
}

TEST(GameNetworkCatalogueTest, AMissingOrBrokenFileGivesAnEmptyCatalogueAndOneLogLine)
{
    networktest::TempFolder folder;
    networktest::writeFile(folder.file("broken.json"), "{ \"leaderboards\": [ ");
    networktest::writeFile(folder.file("list.json"), "[]");
    for (const char* name : { "missing.json", "broken.json", "list.json" }) {
        SCOPED_TRACE(name);
        networktest::LogCapture log;
        auto catalogue = GameNetworkCatalogue::load(folder.file(name));
        EXPECT_TRUE(catalogue.leaderboards().empty());
        EXPECT_TRUE(catalogue.achievements().empty());
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(name), std::string::npos);
    }
}

}
