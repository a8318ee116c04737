#pragma once

#include "kit/View.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
class ScrollView;
}

namespace network {

class GameNetworkCatalogue;
class GameNetworkStore;
struct StoreWrite;

// What the dashboard shows, already turned into text.
struct DashboardContent {
    struct ScoreRow {
        int rank { 0 };
        std::string score;
        // The date it was posted, or notSavedText.
        std::string date;
        bool saved { true };
    };
    struct Board {
        std::string id;
        std::string title;
        std::vector<ScoreRow> rows;
        // Every game posted to the board, not only the ones listed.
        int64_t games { 0 };
    };
    struct Award {
        std::string id;
        std::string title;
        std::string detail;
        bool completed { false };
        // The completion date, or how far along it is ("40%"), or nothing;
        // notSavedText while the store does not have it yet.
        std::string status;
        bool saved { true };
    };

    std::string heading;
    std::vector<Board> boards;
    std::vector<Award> awards;

    int completedAwards() const;
};

// The service's dashboard: the whole window, the best scores of each board
// and every achievement, and a close button. It keeps every touch on it to
// itself, so nothing reaches the game beneath while it is open.
class DashboardView : public kit::View {
public:
    static constexpr int maximumRows = 10;
    static constexpr double fadeInSeconds = 0.25;
    static constexpr double fadeOutSeconds = 0.2;
    static constexpr const char* notSavedText = "Not saved yet";

    // Boards: the catalogue's, then any other board that has scores; awards
    // likewise. Unknown ids are shown by id. Writes the store does not have
    // yet are listed with the rest and marked as not saved.
    static DashboardContent makeContent(GameNetworkStore& store, std::span<const StoreWrite> unsaved,
        const GameNetworkCatalogue& catalogue, const std::string& heading);
    // Local date (and time) of a moment, like "16 Dec 2026" and "16 Dec 2026, 14:03".
    static std::string dateText(int64_t secondsSinceEpoch);
    static std::string dateTimeText(int64_t secondsSinceEpoch);

    static std::shared_ptr<DashboardView> create(const kit::Rect& frame, DashboardContent content);
    explicit DashboardView(const kit::Rect& frame);
    ~DashboardView() override;

    const DashboardContent& content() const { return m_content; }
    kit::Button* closeButton() const { return m_closeButton; }
    kit::ScrollView* scrollView() const { return m_scrollView; }

    // Fades in. close() fades out and leaves the window by itself.
    void present();
    void close();
    bool isClosing() const { return m_closing; }

    View* hitTest(kit::Point pointInSelf) override;
    void drawRect(kit::GraphicsContext& context, const kit::Rect& rect) override;

private:
    void build(DashboardContent content);
    float addSectionHeading(kit::View& parent, float y, const std::string& text, const std::string& note);
    float addBoard(kit::View& parent, float y, const DashboardContent::Board& board);
    float addAwards(kit::View& parent, float y);

    DashboardContent m_content;
    kit::Button* m_closeButton { nullptr };
    kit::ScrollView* m_scrollView { nullptr };
    bool m_closing { false };
};

}
