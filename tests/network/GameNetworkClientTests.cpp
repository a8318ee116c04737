#include "NetworkTestSupport.h"
#include "backend/headless/Harness.h"
#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Paths.h"
#include "kit/RunLoop.h"
#include "kit/ScrollView.h"
#include "kit/Window.h"
#include "network/DashboardView.h"
#include "network/GameNetworkClient.h"
#include "network/GameNetworkJournal.h"
#include "network/GameNetworkService.h"
#include "network/GameNetworkStore.h"
#include "network/NetworkStyle.h"
#include "network/NoticeBanner.h"
#include "tests/support/GameNetworkTestApi.h"

#include <algorithm>
#include <cairo.h>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <thread>

using network::DashboardView;
using network::GameNetworkStore;
using network::NoticeBanner;
using Service = network::GameNetworkService;
using networktest::RawDatabase;

namespace {

const std::string validKey = "K3yK3yK3yK3yK3yK3yK3y";
const std::string validSecret = "S3cr3tS3cr3tS3cr3tS3cr3tS3cr3tS3cr3tS3cr3tS";

template<typename T> void collect(kit::View& view, std::vector<T*>& found)
{
    if (auto* match = dynamic_cast<T*>(&view))
        found.push_back(match);
    for (const auto& child : view.subviews())
        collect(*child, found);
}

template<typename T> std::vector<T*> viewsOf(kit::View* root)
{
    std::vector<T*> found;
    if (root)
        collect(*root, found);
    return found;
}

std::vector<kit::Label*> labelsWithText(kit::View* root, const std::string& text)
{
    auto labels = viewsOf<kit::Label>(root);
    labels.erase(
        std::remove_if(labels.begin(), labels.end(), [&](kit::Label* l) { return l->text() != text; }), labels.end());
    return labels;
}

// A bare window with one game button under where the dashboard and the
// notice appear, standing for the game beneath.
class GameNetworkClientTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window = kit::View::make<kit::Window>(kit::Rect(0, 0, 320, 480));
        m_window->makeKeyAndVisible();
        m_window->setBackgroundColor(kit::Color::hex(0x1D2733));
        auto button = kit::View::make<kit::Button>(kit::Rect(20, 10, 280, 60));
        button->setTitle("Game");
        button->addAction("tapped", [this](kit::Object*) { ++m_gameTaps; });
        m_gameButton = m_window->addSubview(std::move(button));
        GameNetworkTestApi::setClock([this] { return m_now; });
        GameNetworkClient::startService(validKey, validSecret, "Quillix");
    }

    void TearDown() override { GameNetworkTestApi::shutdown(); }

    // Ends the session as a restart would, keeping the documents folder.
    void restart()
    {
        GameNetworkTestApi::shutdown();
        GameNetworkTestApi::setClock([this] { return m_now; });
        GameNetworkClient::startService(validKey, validSecret, "Quillix");
    }

    std::string databasePath() const { return m_harness.documentsDirectory() + "/" + GameNetworkStore::fileName; }

    std::string journalPath() const
    {
        return m_harness.documentsDirectory() + "/" + network::GameNetworkJournal::fileName;
    }

    std::vector<DashboardView*> dashboards() const { return viewsOf<DashboardView>(m_window.get()); }

    // "HEADING: title" of each notice shown while the clock runs on.
    std::vector<std::string> watchNotices(double seconds)
    {
        std::vector<std::string> seen;
        // Held, so that a new banner cannot take the old one's address.
        std::shared_ptr<kit::View> last;
        for (double t = 0; t < seconds; t += 0.1) {
            for (auto* banner : banners()) {
                if (banner != last.get())
                    seen.push_back(banner->heading() + ": " + banner->title());
                last = banner->sharedFromThis();
            }
            m_harness.advance(0.1);
        }
        return seen;
    }
    std::vector<NoticeBanner*> banners() const { return viewsOf<NoticeBanner>(m_window.get()); }

    std::vector<std::string> logLinesContaining(const std::string& text) const
    {
        std::vector<std::string> found;
        for (const auto& line : m_harness.logLines()) {
            if (line.find(text) != std::string::npos)
                found.push_back(line);
        }
        return found;
    }

    backend::Harness m_harness;
    std::shared_ptr<kit::Window> m_window;
    kit::Button* m_gameButton { nullptr };
    int m_gameTaps { 0 };
    int64_t m_now { 1'800'000'000 };
};

TEST_F(GameNetworkClientTest, ScoresAndAchievementsSurviveARestart)
{
    GameNetworkClient::postHighScore(3100, "471384", {}, {});
    GameNetworkClient::postHighScore(2900, "471384", {}, {});
    EXPECT_TRUE(GameNetworkClient::awardAchievement("450744", 100, true));
    m_harness.advance(3);
    ASSERT_TRUE(banners().empty());

    restart();
    // Already completed before the restart: recorded, but no second notice.
    EXPECT_TRUE(GameNetworkClient::awardAchievement("450744", 100, true));
    EXPECT_TRUE(banners().empty());
    GameNetworkClient::postHighScore(3300, "471384", {}, {});
    GameNetworkTestApi::shutdown();

    GameNetworkStore store;
    ASSERT_EQ(store.open(m_harness.documentsDirectory()), GameNetworkStore::State::Writable);
    auto history = store.scoreHistory("471384");
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0].score, 3100);
    EXPECT_EQ(history[2].score, 3300);
    EXPECT_EQ(history[0].player, "Quillix");
    EXPECT_EQ(store.achievement("450744")->completedAt, m_now);
}

TEST_F(GameNetworkClientTest, PostedScoresKeepTheirHistoryAndTheOutcomeArrivesOnALaterTurn)
{
    int successes = 0;
    int failures = 0;
    auto ok = [&] { ++successes; };
    auto fail = [&] { ++failures; };
    for (int64_t score : { 40, 0, 950, 120, 0 }) {
        GameNetworkClient::postHighScore(score, "471354", ok, fail);
        ++m_now;
    }
    // Neither callback runs inside the call that posted.
    EXPECT_EQ(successes, 0);
    m_harness.advance(0.1);
    EXPECT_EQ(successes, 5);
    EXPECT_EQ(failures, 0);

    // No board has the empty id: nothing is recorded, and the failure is told.
    GameNetworkClient::postHighScore(500, "", ok, fail);
    // Empty callbacks, as the game passes them, are fine either way.
    GameNetworkClient::postHighScore(60, "471354", {}, {});
    m_harness.advance(0.1);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 5);

    GameNetworkTestApi::shutdown();
    RawDatabase raw(databasePath());
    EXPECT_EQ(raw.rows("SELECT leaderboard, score, typeof(score), posted_at FROM scores ORDER BY id"),
        (std::vector<std::string> { "471354|40|integer|1800000000", "471354|0|integer|1800000001",
            "471354|950|integer|1800000002", "471354|120|integer|1800000003", "471354|0|integer|1800000004",
            "471354|60|integer|1800000005" }));
}

TEST_F(GameNetworkClientTest, TheDashboardListsTheBestScoresFirstAndTheAchievementsWonAndNotYetWon)
{
    for (int64_t score : { 40, 0, 950, 120, 0, 5, 6, 7, 8, 9, 10, 11 })
        GameNetworkClient::postHighScore(score, "471364", {}, {});
    GameNetworkClient::awardAchievement("580832", 100, false);
    GameNetworkClient::awardAchievement("450854", 40, false);
    GameNetworkClient::presentDashboard();
    auto all = dashboards();
    ASSERT_EQ(all.size(), 1u);
    const auto& content = all[0]->content();

    auto board = std::find_if(content.boards.begin(), content.boards.end(), [](auto& b) { return b.id == "471364"; });
    ASSERT_NE(board, content.boards.end());
    EXPECT_EQ(board->title, "Intermediate");
    std::vector<std::string> shown;
    for (const auto& row : board->rows)
        shown.push_back(row.score);
    // The ten best of twelve, best first; the two zeros are the ones left out.
    EXPECT_EQ(shown, (std::vector<std::string> { "950", "120", "40", "11", "10", "9", "8", "7", "6", "5" }));
    EXPECT_EQ(labelsWithText(all[0], "950").size(), 1u);
    // Every board of the catalogue is there, with or without scores.
    EXPECT_EQ(content.boards.size(), 4u);

    auto award = [&](const std::string& id) {
        return *std::find_if(content.awards.begin(), content.awards.end(), [&](auto& a) { return a.id == id; });
    };
    EXPECT_TRUE(award("580832").completed);
    EXPECT_EQ(award("580832").status, DashboardView::dateText(m_now));
    EXPECT_FALSE(award("450854").completed);
    EXPECT_EQ(award("450854").status, "40%");
    EXPECT_FALSE(award("450744").completed);
    EXPECT_EQ(content.completedAwards(), 1);
    EXPECT_EQ(labelsWithText(all[0], "1 of 10").size(), 1u);

    // Won ones are drawn bright, the others dimmed.
    auto drawnAlpha = [&](const std::string& title) {
        auto labels = labelsWithText(all[0], title);
        float alpha = 1;
        for (kit::View* view = labels.empty() ? nullptr : labels[0]; view; view = view->superview())
            alpha *= view->alpha();
        return alpha;
    };
    EXPECT_EQ(drawnAlpha("Intermediate Majority"), 1);
    EXPECT_LT(drawnAlpha("Power Surge"), 0.5f);
    EXPECT_LT(drawnAlpha("Spotless Round"), 0.5f);
}

TEST_F(GameNetworkClientTest, HostileIdsAreStoredAsTextAndShownByIdOnTheDashboard)
{
    const std::string board = "'); DROP TABLE scores;--";
    const std::string award = "450744\"; DELETE FROM achievements; --";
    GameNetworkClient::postHighScore(77, board, {}, {});
    GameNetworkClient::postHighScore(78, "471354", {}, {});
    EXPECT_TRUE(GameNetworkClient::awardAchievement(award, 100, false));
    EXPECT_TRUE(GameNetworkClient::awardAchievement("450744", 100, false));

    GameNetworkClient::presentDashboard();
    ASSERT_EQ(dashboards().size(), 1u);
    EXPECT_EQ(labelsWithText(dashboards()[0], board).size(), 1u);
    EXPECT_EQ(labelsWithText(dashboards()[0], award).size(), 1u);
    EXPECT_EQ(labelsWithText(dashboards()[0], "77").size(), 1u);
    EXPECT_EQ(labelsWithText(dashboards()[0], "78").size(), 1u);

    GameNetworkTestApi::shutdown();
    RawDatabase raw(databasePath());
    EXPECT_EQ(raw.rows("SELECT leaderboard, typeof(leaderboard) FROM scores ORDER BY id"),
        (std::vector<std::string> { board + "|text", "471354|text" }));
    EXPECT_EQ(raw.rows("SELECT achievement FROM achievements ORDER BY achievement"),
        (std::vector<std::string> { "450744", award }));
}

TEST_F(GameNetworkClientTest, ANoticeShowsOnTheFirstCompletionOnlyAndGoesAwayByItself)
{
    EXPECT_TRUE(GameNetworkClient::awardAchievement("450812", 60, true));
    EXPECT_TRUE(banners().empty());
    EXPECT_TRUE(GameNetworkClient::awardAchievement("450812", 100, true));
    ASSERT_EQ(banners().size(), 1u);
    EXPECT_EQ(banners()[0]->title(), "Borrowed Time");
    EXPECT_EQ(labelsWithText(banners()[0], "Borrowed Time").size(), 1u);
    m_harness.advance(0.5);
    m_harness.snapshot("network-notice");

    m_harness.advance(0.5);
    EXPECT_TRUE(GameNetworkClient::awardAchievement("450812", 100, true));
    m_harness.advance(1);
    EXPECT_EQ(banners().size(), 1u);
    m_harness.advance(0.6);
    EXPECT_TRUE(banners().empty());
    m_harness.advance(5);
    EXPECT_TRUE(banners().empty()) << "a repeated award must not bring a second notice";

    // Completed without asking for a notice: none now, and none later.
    EXPECT_TRUE(GameNetworkClient::awardAchievement("580862", 100, false));
    EXPECT_TRUE(GameNetworkClient::awardAchievement("580862", 100, true));
    m_harness.advance(3);
    EXPECT_TRUE(banners().empty());
}

TEST_F(GameNetworkClientTest, NoticesThatComeTogetherShowOneAfterTheOther)
{
    // The end of a clean game completes two at once.
    GameNetworkClient::awardAchievement("450744", 100, true);
    GameNetworkClient::awardAchievement("450844", 100, true);
    std::vector<std::string> seen;
    for (int step = 0; step < 80; ++step) {
        auto shown = banners();
        ASSERT_LE(shown.size(), 1u);
        if (!shown.empty() && (seen.empty() || seen.back() != shown[0]->title()))
            seen.push_back(shown[0]->title());
        m_harness.advance(0.1);
    }
    EXPECT_EQ(seen, (std::vector<std::string> { "Spotless Round", "Spotless Game" }));
    EXPECT_TRUE(banners().empty());
}

TEST_F(GameNetworkClientTest, ANoticeLetsTouchesThroughToTheGame)
{
    GameNetworkClient::awardAchievement("450744", 100, true);
    m_harness.advance(0.5);
    ASSERT_EQ(banners().size(), 1u);
    ASSERT_TRUE(banners()[0]->frameInWindow().contains({ 160, 40 }));
    m_harness.tap({ 160, 40 });
    EXPECT_EQ(m_gameTaps, 1);
}

TEST_F(GameNetworkClientTest, TheDashboardCoversTheGameTakesEveryTouchAndClosesWithItsButton)
{
    GameNetworkClient::postHighScore(4321, "471374", {}, {});
    GameNetworkClient::presentDashboard();
    ASSERT_EQ(dashboards().size(), 1u);
    DashboardView* dashboard = dashboards()[0];
    EXPECT_EQ(dashboard->frame(), m_window->bounds());
    EXPECT_EQ(m_window->subviews().back().get(), dashboard);

    // Even while it fades in, a tap on the game's button stays on the dashboard.
    m_harness.tap(m_gameButton->frameInWindow().origin);
    m_harness.tap({ 160, 40 });
    m_harness.advance(1);
    m_harness.tap({ 160, 40 });
    m_harness.tap({ 30, 20 });
    EXPECT_EQ(m_gameTaps, 0);
    ASSERT_EQ(labelsWithText(dashboard, "4321").size(), 1u);
    EXPECT_EQ(labelsWithText(dashboard, "Hard").size(), 1u);

    // Opening it again does not stack a second one.
    GameNetworkClient::presentDashboard();
    EXPECT_EQ(dashboards().size(), 1u);

    ASSERT_NE(dashboard->closeButton(), nullptr);
    EXPECT_EQ(m_harness.buttonTitled("Close"), dashboard->closeButton());
    ASSERT_TRUE(m_harness.tap(dashboard->closeButton()));
    m_harness.advance(1);
    EXPECT_TRUE(dashboards().empty());
    m_harness.tap({ 160, 40 });
    EXPECT_EQ(m_gameTaps, 1);

    // And it opens again afterwards.
    GameNetworkClient::presentDashboard();
    EXPECT_EQ(dashboards().size(), 1u);
}

// Under the opaque dashboard the game's pictures are given up; closing it
// has them decoded again as its fade begins, so that the fade's second
// frame, the first to show them, does not wait for them.
TEST_F(GameNetworkClientTest, ClosingTheDashboardDecodesWhatItCoveredAheadOfTheFade)
{
    auto picture = kit::Image::named("gameover_background.png");
    ASSERT_FALSE(picture->isEmpty());
    m_window->insertSubview(std::make_shared<kit::ImageView>(picture), 0);
    auto frame = [this] {
        m_window->setNeedsDisplay();
        kit::RunLoop::main().renderFrame();
    };
    frame();
    ASSERT_TRUE(picture->isDecoded());

    GameNetworkClient::presentDashboard();
    ASSERT_EQ(dashboards().size(), 1u);
    m_harness.advance(1);
    frame();
    frame();
    ASSERT_FALSE(picture->isDecoded()) << "covered opaquely, the picture gives its pixels up";

    ASSERT_TRUE(m_harness.tap(dashboards()[0]->closeButton()));
    frame();
    EXPECT_TRUE(picture->isDecoded()) << "decoded, or on its way, after the fade's first frame";
    m_harness.advance(1);
    frame();
    EXPECT_TRUE(dashboards().empty());
    EXPECT_TRUE(picture->isDecoded());
}

TEST_F(GameNetworkClientTest, ALongDashboardScrolls)
{
    for (int i = 0; i < 12; ++i) {
        for (const char* board : { "471354", "471364", "471374", "471384" })
            GameNetworkClient::postHighScore(100 * i, board, {}, {});
    }
    GameNetworkClient::presentDashboard();
    m_harness.advance(1);
    auto* scroll = dashboards()[0]->scrollView();
    ASSERT_NE(scroll, nullptr);
    EXPECT_GT(scroll->contentSize().height, scroll->bounds().height());
    m_harness.scroll({ 160, 240 }, -10);
    m_harness.press({ 160, 300 });
    m_harness.move({ 160, 200 });
    m_harness.release({ 160, 200 });
    EXPECT_GT(scroll->contentOffset().y, 0);
    EXPECT_EQ(m_gameTaps, 0);
}

TEST_F(GameNetworkClientTest, ACorruptDatabaseIsSetAsideTheSessionIsSavedAndThePlayerIsTold)
{
    ASSERT_TRUE(kit::Paths::ensureDirectory(m_harness.documentsDirectory()));
    std::string garbage(4096, '\0');
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>((i * 131 + 7) % 251);
    networktest::writeFile(databasePath(), garbage);

    int successes = 0;
    GameNetworkClient::postHighScore(880, "471384", [&] { ++successes; }, {});
    EXPECT_TRUE(GameNetworkClient::awardAchievement("450844", 100, true));
    auto seen = watchNotices(6);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(seen,
        (std::vector<std::string> { std::string(Service::repairedHeading) + ": " + Service::repairedTitle,
            "ACHIEVEMENT UNLOCKED: Spotless Game" }));
    GameNetworkTestApi::shutdown();

    RawDatabase fresh(databasePath());
    EXPECT_EQ(fresh.rows("SELECT score FROM scores"), (std::vector<std::string> { "880" }));
    auto lines = logLinesContaining("set aside as ");
    ASSERT_EQ(lines.size(), 1u);
    std::string aside = lines[0].substr(lines[0].find("set aside as ") + 13);
    aside = aside.substr(0, aside.find(','));
    EXPECT_TRUE(networktest::readFile(aside) == garbage) << "the player's file was changed";
}

TEST_F(GameNetworkClientTest, ALockedDatabaseKeepsTheWritesInOrderAndTakesThemOnceItIsFree)
{
    GameNetworkClient::postHighScore(100, "471354", {}, {});
    RawDatabase other(databasePath());
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));

    int successes = 0;
    for (int64_t score : { 300, 200, 400 }) {
        GameNetworkClient::postHighScore(score, "471354", [&] { ++successes; }, {});
        m_now += 60;
    }
    EXPECT_TRUE(GameNetworkClient::awardAchievement("450744", 100, true));
    auto& service = Service::shared();
    EXPECT_EQ(service.saving(), Service::Saving::Later);
    EXPECT_EQ(service.unsavedWrites().size(), 4u);
    // Kept beside the store, where the next launch finds them.
    auto journal = network::GameNetworkJournal::decode(networktest::readFile(journalPath()));
    ASSERT_TRUE(journal.has_value());
    EXPECT_EQ(*journal, service.unsavedWrites());

    // Shown, and shown as not saved.
    GameNetworkClient::presentDashboard();
    const auto& content = dashboards()[0]->content();
    const auto& easy = content.boards[0];
    ASSERT_EQ(easy.rows.size(), 4u);
    EXPECT_EQ(easy.rows[0].score, "400");
    EXPECT_FALSE(easy.rows[0].saved);
    EXPECT_EQ(easy.rows[0].date, DashboardView::notSavedText);
    EXPECT_EQ(easy.rows[3].score, "100");
    EXPECT_TRUE(easy.rows[3].saved);
    EXPECT_EQ(easy.games, 4);
    EXPECT_EQ(labelsWithText(dashboards()[0], DashboardView::notSavedText).size(), 4u) << "three scores, one award";
    m_harness.tap(dashboards()[0]->closeButton());

    // Told once, however many writes wait; nothing reported saved.
    auto seen = watchNotices(5);
    EXPECT_EQ(seen,
        (std::vector<std::string> {
            std::string(Service::laterHeading) + ": " + Service::laterTitle, "ACHIEVEMENT UNLOCKED: Spotless Round" }));
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(other.rows("SELECT score FROM scores ORDER BY id"), (std::vector<std::string> { "100" }));

    ASSERT_TRUE(other.exec("COMMIT"));
    seen = watchNotices(40);
    EXPECT_EQ(seen, (std::vector<std::string> { std::string(Service::savedHeading) + ": " + Service::savedTitle }));
    EXPECT_EQ(successes, 3);
    EXPECT_EQ(service.saving(), Service::Saving::Saved);
    EXPECT_TRUE(service.unsavedWrites().empty());
    EXPECT_FALSE(std::filesystem::exists(journalPath()));
    EXPECT_EQ(other.rows("SELECT score, posted_at FROM scores ORDER BY id"),
        (std::vector<std::string> { "100|1800000000", "300|1800000000", "200|1800000060", "400|1800000120" }));
    EXPECT_EQ(other.rows("SELECT completed_at FROM achievements"), (std::vector<std::string> { "1800000180" }));
    EXPECT_EQ(logLinesContaining("cannot write to the score database").size(), 1u);
}

TEST_F(GameNetworkClientTest, WritesKeptForLaterOutliveTheProgramAndGoInAtTheNextLaunch)
{
    GameNetworkClient::postHighScore(1, "471374", {}, {});
    {
        RawDatabase other(databasePath());
        ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
        GameNetworkClient::postHighScore(2, "471374", {}, {});
        GameNetworkClient::awardAchievement("580842", 100, false);
        // Killed, as far as the service knows: no entering the background.
        GameNetworkTestApi::shutdown();
        ASSERT_TRUE(other.exec("COMMIT"));
    }
    restart();
    // Starting alone opens nothing: the journal is taken on the loop's
    // first turn.
    EXPECT_EQ(RawDatabase(databasePath()).rows("SELECT count(*) FROM scores"), (std::vector<std::string> { "1" }));
    auto seen = watchNotices(3);
    EXPECT_EQ(seen, (std::vector<std::string> { std::string(Service::savedHeading) + ": " + Service::savedTitle }));
    GameNetworkTestApi::shutdown();

    RawDatabase raw(databasePath());
    EXPECT_EQ(raw.rows("SELECT score FROM scores ORDER BY id"), (std::vector<std::string> { "1", "2" }));
    EXPECT_EQ(raw.rows("SELECT achievement FROM achievements"), (std::vector<std::string> { "580842" }));
    EXPECT_FALSE(std::filesystem::exists(journalPath()));

    // A second launch has nothing to replay and writes nothing twice.
    restart();
    m_harness.advance(3);
    EXPECT_TRUE(banners().empty());
    EXPECT_EQ(raw.rows("SELECT count(*) FROM scores"), (std::vector<std::string> { "2" }));
}

TEST_F(GameNetworkClientTest, ALaunchThatFindsTheDatabaseStillLockedSaysSoAgainAndSavesLater)
{
    GameNetworkClient::postHighScore(1, "471374", {}, {});
    RawDatabase other(databasePath());
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
    GameNetworkClient::postHighScore(2, "471374", {}, {});
    GameNetworkTestApi::shutdown();

    restart();
    // A game of this session ends before the earlier one is taken from the
    // journal: it still goes after it.
    GameNetworkClient::postHighScore(3, "471374", {}, {});
    auto seen = watchNotices(3);
    EXPECT_EQ(seen, (std::vector<std::string> { std::string(Service::laterHeading) + ": " + Service::laterTitle }));
    EXPECT_EQ(Service::shared().unsavedWrites().size(), 2u);
    ASSERT_TRUE(other.exec("COMMIT"));
    seen = watchNotices(40);
    EXPECT_EQ(seen, (std::vector<std::string> { std::string(Service::savedHeading) + ": " + Service::savedTitle }));
    EXPECT_EQ(other.rows("SELECT score FROM scores ORDER BY id"), (std::vector<std::string> { "1", "2", "3" }));
}

TEST_F(GameNetworkClientTest, EnteringTheBackgroundWaitsLongerForTheLock)
{
    GameNetworkClient::postHighScore(10, "471384", {}, {});
    RawDatabase other(databasePath());
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
    GameNetworkClient::postHighScore(20, "471384", {}, {});
    ASSERT_EQ(Service::shared().saving(), Service::Saving::Later);

    // The other program lets go a moment after the window is closed; no
    // retry has come yet, the virtual clock stands still.
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        other.exec("COMMIT");
    });
    GameNetworkClient::notifyDidEnterBackground();
    release.join();
    EXPECT_TRUE(Service::shared().unsavedWrites().empty());
    EXPECT_EQ(other.rows("SELECT score FROM scores ORDER BY id"), (std::vector<std::string> { "10", "20" }));
}

TEST_F(GameNetworkClientTest, WhereNothingCanBeWrittenThePlayerIsToldTheSessionCannotBeKept)
{
    GameNetworkTestApi::shutdown();
    ASSERT_TRUE(kit::Paths::ensureDirectory(m_harness.documentsDirectory()));
    std::string blocker = m_harness.documentsDirectory() + "/not-a-folder";
    networktest::writeFile(blocker, "a file where the folder should be");
    kit::Paths::setDocumentsDirectory(blocker + "/Quillix");
    restart();

    int successes = 0;
    GameNetworkClient::postHighScore(15, "471354", [&] { ++successes; }, {});
    GameNetworkClient::postHighScore(25, "471354", [&] { ++successes; }, {});
    EXPECT_TRUE(GameNetworkClient::awardAchievement("580822", 100, true));
    GameNetworkClient::notifyDidEnterBackground();
    EXPECT_EQ(Service::shared().saving(), Service::Saving::NotKept);
    GameNetworkClient::presentDashboard();
    auto rows = dashboards()[0]->content().boards[0].rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].score, "25");
    EXPECT_FALSE(rows[0].saved);
    m_harness.tap(dashboards()[0]->closeButton());
    // Whether the award is new nobody can tell yet: not announced.
    auto seen = watchNotices(5);
    EXPECT_EQ(seen, (std::vector<std::string> { std::string(Service::notKeptHeading) + ": " + Service::notKeptTitle }));
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(logLinesContaining("kept in memory only").size(), 1u);

    // The folder can be made after all: the retries find it, and the award
    // turns out new once it is in.
    std::filesystem::remove(blocker);
    seen = watchNotices(60);
    EXPECT_EQ(seen,
        (std::vector<std::string> {
            std::string(Service::savedHeading) + ": " + Service::savedTitle, "ACHIEVEMENT UNLOCKED: Easy Majority" }));
    EXPECT_EQ(successes, 2);
    RawDatabase raw(blocker + "/Quillix/" + GameNetworkStore::fileName);
    EXPECT_EQ(raw.rows("SELECT score FROM scores ORDER BY id"), (std::vector<std::string> { "15", "25" }));
}

TEST_F(GameNetworkClientTest, RetriesWaitTwiceAsLongEachTimeUpToHalfAMinute)
{
    GameNetworkClient::postHighScore(1, "471354", {}, {});
    RawDatabase other(databasePath());
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
    GameNetworkClient::postHighScore(2, "471354", {}, {});
    ASSERT_EQ(Service::shared().saving(), Service::Saving::Later);

    // Retries 1, 3, 7, 15 and 31 s after the failure find it locked; the
    // sixth comes 30 s after the fifth, not 32.
    m_harness.advance(31.5);
    EXPECT_EQ(Service::shared().saving(), Service::Saving::Later);
    ASSERT_TRUE(other.exec("COMMIT"));
    m_harness.advance(29.4);
    EXPECT_EQ(Service::shared().saving(), Service::Saving::Later) << "retried before 61 s";
    m_harness.advance(0.2);
    EXPECT_EQ(Service::shared().saving(), Service::Saving::Saved) << "no retry at 61 s";
    EXPECT_EQ(other.rows("SELECT score FROM scores ORDER BY id"), (std::vector<std::string> { "1", "2" }));
}

TEST_F(GameNetworkClientTest, AFileSetAsideIsNamedAfterTheLocalDateAndTimeToTheSecond)
{
    // Half past five hours east of Greenwich; 2031-11-05 01:38:09 UTC.
    const char* zone = std::getenv("TZ");
    std::optional<std::string> savedZone = zone ? std::optional<std::string>(zone) : std::nullopt;
    ::setenv("TZ", "QLX-5:30", 1);
    ::tzset();
    m_now = 1951609089;

    ASSERT_TRUE(kit::Paths::ensureDirectory(m_harness.documentsDirectory()));
    networktest::writeFile(databasePath(), std::string(4096, 'x'));
    GameNetworkClient::postHighScore(1, "471354", {}, {});
    networktest::writeFile(journalPath(), "{ not json");
    restart();
    m_harness.advance(0.5);
    // A second damaged journal in the same second takes the next name, and
    // the first is not written over.
    networktest::writeFile(journalPath(), "{ not json either");
    restart();
    m_harness.advance(0.5);

    std::set<std::string> aside;
    for (const auto& entry : std::filesystem::directory_iterator(m_harness.documentsDirectory())) {
        std::string name = entry.path().filename().string();
        if (name.starts_with("gamenetwork.damaged-"))
            aside.insert(name);
    }
    if (savedZone)
        ::setenv("TZ", savedZone->c_str(), 1);
    else
        ::unsetenv("TZ");
    ::tzset();
    EXPECT_EQ(aside,
        (std::set<std::string> { "gamenetwork.damaged-20311105-070809.sqlite",
            "gamenetwork.damaged-20311105-070809.pending", "gamenetwork.damaged-20311105-070809-2.pending" }));
}

TEST_F(GameNetworkClientTest, AJournalWithEntriesThatCannotBeReadSavesTheOthersAndSaysSo)
{
    GameNetworkClient::postHighScore(1, "471374", {}, {});
    {
        RawDatabase other(databasePath());
        ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
        for (int64_t score : { 2, 3, 4 })
            GameNetworkClient::postHighScore(score, "471374", {}, {});
        GameNetworkTestApi::shutdown();
        ASSERT_TRUE(other.exec("COMMIT"));
    }
    std::string text = networktest::readFile(journalPath());
    auto at = text.find("\"score\": 3");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, 10, "\"score\": \"hundred\"");
    networktest::writeFile(journalPath(), text);

    restart();
    auto seen = watchNotices(6);
    EXPECT_EQ(seen,
        (std::vector<std::string> { std::string(Service::unreadableHeading) + ": " + Service::unreadableTitle,
            std::string(Service::savedHeading) + ": " + Service::savedTitle }));
    EXPECT_EQ(RawDatabase(databasePath()).rows("SELECT score FROM scores ORDER BY id"),
        (std::vector<std::string> { "1", "2", "4" }));
    EXPECT_FALSE(std::filesystem::exists(journalPath()));
}

TEST_F(GameNetworkClientTest, EnteringTheBackgroundLeavesEverythingInTheMainFile)
{
    GameNetworkClient::postHighScore(2024, "471384", {}, {});
    GameNetworkClient::awardAchievement("580852", 100, false);
    GameNetworkClient::notifyDidEnterBackground();

    // The main file alone, as a crash of the machine could leave it.
    networktest::TempFolder elsewhere;
    std::filesystem::copy_file(databasePath(), elsewhere.file("copy.sqlite"));
    RawDatabase copy(elsewhere.file("copy.sqlite"));
    EXPECT_EQ(copy.rows("SELECT score FROM scores"), (std::vector<std::string> { "2024" }));
    EXPECT_EQ(copy.rows("SELECT achievement FROM achievements"), (std::vector<std::string> { "580852" }));
}

TEST_F(GameNetworkClientTest, EveryCallIsReportedByNameBeforeItRuns)
{
    std::vector<std::string> calls;
    bool dashboardBeforeItsCall = false;
    GameNetworkTestApi::setCallObserver([&](const std::string& call) {
        calls.push_back(call);
        if (call == "presentDashboard")
            dashboardBeforeItsCall = !dashboards().empty();
    });
    GameNetworkClient::startService(validKey, validSecret, "Quillix");
    GameNetworkClient::notifyDidBecomeActive();
    GameNetworkClient::notifyWillResignActive();
    GameNetworkClient::notifyDidEnterBackground();
    GameNetworkClient::notifyWillEnterForeground();
    // Starting and the lifecycle notices alone touch no file.
    EXPECT_FALSE(std::filesystem::exists(databasePath()));
    GameNetworkClient::postHighScore(1, "471354", {}, {});
    GameNetworkClient::awardAchievement("450744", 100, true);
    GameNetworkClient::presentDashboard();
    EXPECT_EQ(calls,
        (std::vector<std::string> { "startService", "notifyDidBecomeActive", "notifyWillResignActive",
            "notifyDidEnterBackground", "notifyWillEnterForeground", "postHighScore", "awardAchievement",
            "presentDashboard" }));
    EXPECT_FALSE(dashboardBeforeItsCall);
    EXPECT_EQ(dashboards().size(), 1u);
}

TEST_F(GameNetworkClientTest, AMissingOrMalformedKeyLogsOneLineWithoutTheValuesAndTheServiceStillWorks)
{
    struct Case {
        std::string key;
        std::string secret;
        bool configured;
    };
    const Case cases[] = {
        { validKey, validSecret, true },
        { "", "", false },
        { validKey, "", false },
        { validKey.substr(0, 20), validSecret, false },
        { validKey, validSecret + "X", false },
        { validKey.substr(0, 20) + "!", validSecret, false },
        { validKey, "S3cr3t S3cr3tS3cr3tS3cr3tS3cr3tS3cr3tS3cr3t", false },
    };
    int64_t score = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " / " + c.secret);
        ++score;
        GameNetworkTestApi::shutdown();
        size_t before = m_harness.logLines().size();
        GameNetworkClient::startService(c.key, c.secret, "Quillix");
        // Starting twice, as a relaunch of the delegate might, says it once.
        GameNetworkClient::startService(c.key, c.secret, "Quillix");
        GameNetworkClient::postHighScore(score, "471354", {}, {});
        GameNetworkClient::awardAchievement("450744", 100, true);
        GameNetworkClient::presentDashboard();
        GameNetworkClient::notifyDidEnterBackground();
        m_harness.advance(3);

        std::vector<std::string> lines(m_harness.logLines().begin() + before, m_harness.logLines().end());
        auto notConfigured = std::count_if(
            lines.begin(), lines.end(), [](auto& l) { return l.find("not configured") != std::string::npos; });
        EXPECT_EQ(notConfigured, c.configured ? 0 : 1);
        EXPECT_EQ(labelsWithText(dashboards()[0], std::to_string(score)).size(), 1u);
        EXPECT_FALSE(labelsWithText(dashboards()[0], c.key).size() && !c.key.empty());
        for (const auto& line : lines) {
            for (const auto& value : { c.key, c.secret }) {
                if (value.size() >= 8) {
                    EXPECT_EQ(line.find(value.substr(0, 8)), std::string::npos) << line;
                }
            }
        }
    }
    // Nor are they written anywhere in the store.
    GameNetworkTestApi::shutdown();
    auto bytes = networktest::readFile(databasePath());
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.find(validKey.substr(0, 8)), std::string::npos);
    EXPECT_EQ(bytes.find(validSecret.substr(0, 8)), std::string::npos);
}

TEST_F(GameNetworkClientTest, TheNoticesAboutSavingWearTheirColourAndTheDashboardMarksWhatIsNotSaved)
{
    // The badge of each notice, read back from the drawn window at 2x: left
    // of its glyph, inside its circle.
    auto badgeColour = [&](const std::string& name) {
        std::string path = m_harness.snapshot(name);
        cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
        EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << path;
        cairo_surface_flush(image);
        const unsigned char* data = cairo_image_surface_get_data(image);
        int stride = cairo_image_surface_get_stride(image);
        uint32_t pixel = *reinterpret_cast<const uint32_t*>(data + 76 * stride + 54 * 4);
        cairo_surface_destroy(image);
        return kit::Color::hex(pixel & 0xffffff);
    };
    auto near = [](const kit::Color& a, const kit::Color& b) {
        return std::abs(a.r - b.r) < 0.04f && std::abs(a.g - b.g) < 0.04f && std::abs(a.b - b.b) < 0.04f;
    };

    GameNetworkClient::postHighScore(1200, "471354", {}, {});
    RawDatabase other(databasePath());
    ASSERT_TRUE(other.exec("BEGIN EXCLUSIVE"));
    GameNetworkClient::postHighScore(1500, "471354", {}, {});
    m_harness.advance(0.6);
    ASSERT_EQ(banners().size(), 1u);
    ASSERT_EQ(banners()[0]->style(), NoticeBanner::Style::Problem);
    EXPECT_TRUE(near(badgeColour("network-notice-not-saved"), network::NetworkStyle::problem));

    m_harness.advance(3);
    GameNetworkClient::awardAchievement("450812", 100, true);
    m_harness.advance(0.6);
    EXPECT_TRUE(near(badgeColour("network-notice-achievement"), network::NetworkStyle::accent));
    m_harness.advance(3);
    GameNetworkClient::presentDashboard();
    m_harness.advance(1);
    ASSERT_FALSE(m_harness.snapshot("network-dashboard-not-saved").empty());
    const auto& rows = dashboards()[0]->content().boards[0].rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[0].saved);
    EXPECT_TRUE(rows[1].saved);
    m_harness.tap(dashboards()[0]->closeButton());

    ASSERT_TRUE(other.exec("COMMIT"));
    for (int i = 0; i < 100 && (banners().empty() || banners()[0]->style() != NoticeBanner::Style::Saved); ++i)
        m_harness.advance(0.1);
    m_harness.advance(0.5);
    ASSERT_EQ(banners().size(), 1u);
    EXPECT_TRUE(near(badgeColour("network-notice-saved"), network::NetworkStyle::saved));
}

TEST_F(GameNetworkClientTest, SnapshotOfTheDashboard)
{
    struct Posted {
        const char* board;
        int64_t score;
    };
    const Posted posted[] = { { "471354", 1840 }, { "471354", 2615 }, { "471354", 990 }, { "471364", 3120 },
        { "471364", 2875 }, { "471384", 5410 } };
    for (const auto& p : posted) {
        GameNetworkClient::postHighScore(p.score, p.board, {}, {});
        m_now += 86400 + 3700;
    }
    for (const char* id : { "450744", "580822", "450812", "580862" }) {
        GameNetworkClient::awardAchievement(id, 100, false);
        m_now += 7200;
    }
    GameNetworkClient::awardAchievement("450854", 50, false);
    GameNetworkClient::presentDashboard();
    m_harness.advance(1);
    auto path = m_harness.snapshot("network-dashboard");
    EXPECT_TRUE(std::filesystem::exists(path));
    auto* scroll = dashboards()[0]->scrollView();
    // The first awards, "Spotless Round" with its long detail among them.
    scroll->setContentOffset({ 0, scroll->maximumContentOffset().y / 2 + 120 });
    m_harness.advance(0.1);
    EXPECT_TRUE(std::filesystem::exists(m_harness.snapshot("network-dashboard-awards")));
    scroll->setContentOffset(scroll->maximumContentOffset());
    m_harness.advance(0.1);
    EXPECT_TRUE(std::filesystem::exists(m_harness.snapshot("network-dashboard-scrolled")));
}

}
