#include "DashboardView.h"

#include "GameNetworkCatalogue.h"
#include "GameNetworkStore.h"
#include "NetworkStyle.h"
#include "PillButton.h"
#include "ShapeView.h"
#include "kit/Animation.h"
#include "kit/GraphicsContext.h"
#include "kit/Label.h"
#include "kit/Renderer.h"
#include "kit/ScrollView.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <ctime>
#include <optional>
#include <set>

namespace network {

namespace {

constexpr float headerHeight = 72;
constexpr float footerHeight = 64;
constexpr float cardInset = 12;
constexpr float rowHeight = 22;
constexpr float awardRowHeight = 48;

kit::Label* addLabel(kit::View& parent, const kit::Rect& frame, const std::string& text, const kit::Font& font,
    const kit::Color& color, kit::TextAlignment alignment = kit::TextAlignment::Left)
{
    auto label = kit::View::make<kit::Label>(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(alignment);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumFontSize(std::min(font.size, 10.f));
    return parent.addSubview(std::move(label));
}

ShapeView* addLine(kit::View& parent, const kit::Rect& frame)
{
    auto line = kit::View::make<ShapeView>(frame);
    line->setFillColor(NetworkStyle::separator);
    return parent.addSubview(std::move(line));
}

std::string formatTime(int64_t secondsSinceEpoch, const char* format)
{
    auto seconds = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm local {};
    if (!localtime_r(&seconds, &local))
        return {};
    char text[64];
    size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

std::string gamesText(int64_t games)
{
    if (games <= 0)
        return {};
    return std::to_string(games) + (games == 1 ? " game" : " games");
}

std::string percentText(double percent)
{
    auto whole = static_cast<int>(std::floor(std::clamp(percent, 0.0, 100.0)));
    return std::to_string(whole) + "%";
}

}

int DashboardContent::completedAwards() const
{
    return static_cast<int>(std::count_if(awards.begin(), awards.end(), [](const Award& a) { return a.completed; }));
}

std::string DashboardView::dateText(int64_t secondsSinceEpoch) { return formatTime(secondsSinceEpoch, "%d %b %Y"); }

std::string DashboardView::dateTimeText(int64_t secondsSinceEpoch)
{
    return formatTime(secondsSinceEpoch, "%d %b %Y, %H:%M");
}

DashboardContent DashboardView::makeContent(GameNetworkStore& store, std::span<const StoreWrite> unsaved,
    const GameNetworkCatalogue& catalogue, const std::string& heading)
{
    DashboardContent content;
    content.heading = heading;

    // What another copy of the game may have written meanwhile is saved.
    std::vector<const StoreWrite*> unsavedScores;
    for (const auto& write : unsaved) {
        if (write.kind == StoreWrite::Kind::Score && !store.containsScore(write.writeId))
            unsavedScores.push_back(&write);
    }

    std::vector<std::string> boardIds;
    std::set<std::string> known;
    for (const auto& entry : catalogue.leaderboards()) {
        if (known.insert(entry.id).second)
            boardIds.push_back(entry.id);
    }
    for (const auto& id : store.leaderboardIds()) {
        if (known.insert(id).second)
            boardIds.push_back(id);
    }
    for (const auto* write : unsavedScores) {
        if (known.insert(write->target).second)
            boardIds.push_back(write->target);
    }
    for (const auto& id : boardIds) {
        DashboardContent::Board board { id, catalogue.leaderboardTitle(id), {}, store.scoreCount(id) };
        struct Ranked {
            int64_t score;
            int64_t postedAt;
            bool saved;
        };
        std::vector<Ranked> ranked;
        for (const auto& record : store.bestScores(id, maximumRows))
            ranked.push_back({ record.score, record.postedAt, true });
        for (const auto* write : unsavedScores) {
            if (write->target == id) {
                ranked.push_back({ write->score, write->at, false });
                ++board.games;
            }
        }
        // Unsaved ones are newer than every saved one: among equals they rank
        // after them, as the store orders by posting.
        std::stable_sort(
            ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.score > b.score; });
        if (ranked.size() > static_cast<size_t>(maximumRows))
            ranked.resize(maximumRows);
        int rank = 0;
        for (const auto& entry : ranked) {
            board.rows.push_back({ ++rank, std::to_string(entry.score),
                entry.saved ? dateTimeText(entry.postedAt) : std::string(notSavedText), entry.saved });
        }
        content.boards.push_back(std::move(board));
    }

    auto records = store.achievements();
    auto recordOf = [&records](const std::string& id) -> const AchievementRecord* {
        for (const auto& record : records) {
            if (record.achievementId == id)
                return &record;
        }
        return nullptr;
    };
    // The furthest unsaved progress of an award.
    auto unsavedPercent = [&unsaved](const std::string& id) -> std::optional<double> {
        std::optional<double> best;
        for (const auto& write : unsaved) {
            if (write.kind == StoreWrite::Kind::Award && write.target == id)
                best = std::max(best.value_or(0.0), write.percent);
        }
        return best;
    };
    auto awardOf = [&](const std::string& id) {
        DashboardContent::Award award { id, catalogue.achievementTitle(id), {}, false, {}, true };
        if (const auto* entry = catalogue.achievement(id))
            award.detail = entry->detail;
        const auto* record = recordOf(id);
        double stored = record ? record->percentComplete : 0;
        if (record && record->completedAt) {
            award.completed = true;
            award.status = dateText(*record->completedAt);
        } else if (auto pending = unsavedPercent(id); pending && *pending > stored) {
            award.completed = *pending >= 100;
            award.saved = false;
            award.status = notSavedText;
        } else if (stored > 0) {
            award.status = percentText(stored);
        }
        return award;
    };
    known.clear();
    for (const auto& entry : catalogue.achievements()) {
        if (known.insert(entry.id).second)
            content.awards.push_back(awardOf(entry.id));
    }
    for (const auto& record : records) {
        if (known.insert(record.achievementId).second)
            content.awards.push_back(awardOf(record.achievementId));
    }
    for (const auto& write : unsaved) {
        if (write.kind == StoreWrite::Kind::Award && known.insert(write.target).second)
            content.awards.push_back(awardOf(write.target));
    }
    return content;
}

std::shared_ptr<DashboardView> DashboardView::create(const kit::Rect& frame, DashboardContent content)
{
    auto view = make<DashboardView>(frame);
    view->build(std::move(content));
    return view;
}

DashboardView::DashboardView(const kit::Rect& frame)
    : View(frame)
{
    setBackgroundColor(NetworkStyle::background);
}

DashboardView::~DashboardView() = default;

void DashboardView::build(DashboardContent content)
{
    m_content = std::move(content);
    float width = bounds().width();
    float height = bounds().height();

    addLabel(*this, { 20, 16, width - 40, 28 }, m_content.heading, kit::Font::boldSystemFont(22), NetworkStyle::text);
    addLabel(*this, { 20, 44, width - 40, 16 }, "Leaderboards and achievements", kit::Font::systemFont(12),
        NetworkStyle::secondaryText);
    addLine(*this, { 0, headerHeight - 1, width, 1 });

    auto scroll = make<kit::ScrollView>(kit::Rect(0, headerHeight, width, height - headerHeight - footerHeight));
    m_scrollView = addSubview(std::move(scroll));
    float y = 14;
    y = addSectionHeading(*m_scrollView, y, "LEADERBOARDS", {});
    for (const auto& board : m_content.boards)
        y = addBoard(*m_scrollView, y, board);
    y += 8;
    y = addSectionHeading(*m_scrollView, y, "ACHIEVEMENTS",
        std::to_string(m_content.completedAwards()) + " of " + std::to_string(m_content.awards.size()));
    y = addAwards(*m_scrollView, y);
    m_scrollView->setContentSize({ width, y + 14 });

    addLine(*this, { 0, height - footerHeight, width, 1 });
    auto close = make<PillButton>(kit::Rect((width - PillButton::width) / 2,
        height - footerHeight + (footerHeight - PillButton::height) / 2, PillButton::width, PillButton::height));
    close->setTitle("Close");
    close->addAction("closeDashboard", [weak = weakSelf()](kit::Object*) {
        if (auto self = std::static_pointer_cast<DashboardView>(weak.lock()))
            self->close();
    });
    m_closeButton = addSubview(std::move(close));
}

float DashboardView::addSectionHeading(kit::View& parent, float y, const std::string& text, const std::string& note)
{
    float width = bounds().width();
    addLabel(parent, { 20, y, 180, 16 }, text, kit::Font::boldSystemFont(11), NetworkStyle::dimText);
    if (!note.empty()) {
        addLabel(parent, { width - 140, y, 120, 16 }, note, kit::Font::boldSystemFont(11), NetworkStyle::dimText,
            kit::TextAlignment::Right);
    }
    return y + 24;
}

float DashboardView::addBoard(kit::View& parent, float y, const DashboardContent::Board& board)
{
    float width = bounds().width() - 2 * cardInset;
    size_t rows = std::max<size_t>(board.rows.size(), 1);
    float height = 42 + rows * rowHeight + 8;

    auto card = make<ShapeView>(kit::Rect(cardInset, y, width, height));
    card->setFillColor(NetworkStyle::card);
    card->setStrokeColor(NetworkStyle::cardEdge);
    card->setCornerRadius(10);
    auto* cardView = parent.addSubview(std::move(card));

    addLabel(*cardView, { 14, 10, width - 110, 22 }, board.title, kit::Font::boldSystemFont(17), NetworkStyle::text);
    addLabel(*cardView, { width - 104, 13, 90, 16 }, gamesText(board.games), kit::Font::systemFont(11),
        NetworkStyle::dimText, kit::TextAlignment::Right);
    addLine(*cardView, { 14, 37, width - 28, 1 });

    if (board.rows.empty()) {
        addLabel(*cardView, { 14, 42, width - 28, rowHeight }, "No scores yet", kit::Font::systemFont(13),
            NetworkStyle::dimText);
        return y + height + 10;
    }
    for (size_t i = 0; i < board.rows.size(); ++i) {
        const auto& row = board.rows[i];
        float rowY = 42 + i * rowHeight;
        bool best = row.rank == 1;
        addLabel(*cardView, { 6, rowY, 26, rowHeight }, std::to_string(row.rank), kit::Font::boldSystemFont(13),
            best ? NetworkStyle::accent : NetworkStyle::dimText, kit::TextAlignment::Right);
        addLabel(*cardView, { 42, rowY, 110, rowHeight }, row.score, kit::Font::boldSystemFont(best ? 16 : 15),
            best ? NetworkStyle::accent : NetworkStyle::text);
        addLabel(*cardView, { 150, rowY, width - 164, rowHeight }, row.date,
            row.saved ? kit::Font::systemFont(11) : kit::Font::boldSystemFont(11),
            row.saved ? NetworkStyle::secondaryText : NetworkStyle::problem, kit::TextAlignment::Right);
    }
    return y + height + 10;
}

float DashboardView::addAwards(kit::View& parent, float y)
{
    float width = bounds().width() - 2 * cardInset;
    if (m_content.awards.empty()) {
        addLabel(parent, { 20, y, width, rowHeight }, "No achievements yet", kit::Font::systemFont(13),
            NetworkStyle::dimText);
        return y + rowHeight;
    }
    float height = m_content.awards.size() * awardRowHeight + 8;
    auto card = make<ShapeView>(kit::Rect(cardInset, y, width, height));
    card->setFillColor(NetworkStyle::card);
    card->setStrokeColor(NetworkStyle::cardEdge);
    card->setCornerRadius(10);
    auto* cardView = parent.addSubview(std::move(card));

    for (size_t i = 0; i < m_content.awards.size(); ++i) {
        const auto& award = m_content.awards[i];
        float rowY = 4 + i * awardRowHeight;
        if (i > 0)
            addLine(*cardView, { 54, rowY, width - 68, 1 });
        auto row = make<kit::View>(kit::Rect(0, rowY, width, awardRowHeight));
        row->setUserInteractionEnabled(false);
        row->setAlpha(award.completed ? 1 : NetworkStyle::dimmedAlpha);
        auto* rowView = cardView->addSubview(std::move(row));

        auto badge = make<ShapeView>(kit::Rect(14, 10, 28, 28));
        badge->setCornerRadius(14);
        if (award.completed) {
            badge->setFillColor(NetworkStyle::accent);
            badge->setGlyph(ShapeView::Glyph::Tick);
            badge->setGlyphColor(NetworkStyle::accentInk);
        } else {
            badge->setStrokeColor(NetworkStyle::dimText);
            badge->setStrokeWidth(1.5f);
            badge->setGlyph(ShapeView::Glyph::Star);
            badge->setGlyphColor(NetworkStyle::dimText);
        }
        rowView->addSubview(std::move(badge));

        float statusWidth = 78;
        addLabel(*rowView, { 54, award.detail.empty() ? 14.f : 7.f, width - 62 - statusWidth, 20 }, award.title,
            kit::Font::boldSystemFont(14), NetworkStyle::text);
        if (!award.detail.empty()) {
            addLabel(*rowView, { 54, 26, width - 68, 15 }, award.detail, kit::Font::systemFont(11),
                NetworkStyle::secondaryText);
        }
        std::string status = award.completed || !award.status.empty() ? award.status : "Not yet";
        kit::Color statusColour = !award.saved ? NetworkStyle::problem
            : award.completed                  ? NetworkStyle::accent
                                               : NetworkStyle::secondaryText;
        addLabel(*rowView, { width - 10 - statusWidth, 7, statusWidth, 20 }, status, kit::Font::systemFont(11),
            statusColour, kit::TextAlignment::Right);
    }
    return y + height;
}

void DashboardView::present()
{
    // Its text is laid out now, before the fade, rather than in the first
    // frame that shows it.
    kit::Renderer::decodeAhead(sharedFromThis());
    setAlpha(0);
    kit::animate(fadeInSeconds, 0, {}, [this] { setAlpha(1); });
}

void DashboardView::close()
{
    if (m_closing)
        return;
    m_closing = true;
    // The completion holds the view until the fade is over.
    auto self = std::static_pointer_cast<DashboardView>(sharedFromThis());
    // What the dashboard covers gave its pictures up; they are decoded
    // again while the fade begins, not in its second frame.
    if (kit::View* parent = superview()) {
        for (const auto& beneath : parent->subviews()) {
            if (beneath.get() == this)
                break;
            kit::Renderer::decodeAhead(beneath);
        }
    }
    kit::animate(
        fadeOutSeconds, 0, {}, [this] { setAlpha(0); }, [self](bool) { self->removeFromSuperview(); });
}

kit::View* DashboardView::hitTest(kit::Point pointInSelf)
{
    if (isHidden() || !bounds().contains(pointInSelf))
        return nullptr;
    // Even while fading in or out, a touch on the dashboard stays here.
    if (auto* hit = View::hitTest(pointInSelf))
        return hit;
    return this;
}

void DashboardView::drawRect(kit::GraphicsContext& context, const kit::Rect&)
{
    // A faint grid, like the game's own backgrounds.
    cairo_t* cr = context.cairo();
    kit::Rect box = bounds();
    cairo_save(cr);
    cairo_set_source_rgba(
        cr, NetworkStyle::gridLine.r, NetworkStyle::gridLine.g, NetworkStyle::gridLine.b, NetworkStyle::gridLine.a);
    cairo_set_line_width(cr, 0.5);
    for (float x = 16; x < box.width(); x += 16) {
        cairo_move_to(cr, box.x() + x + 0.25, box.y());
        cairo_line_to(cr, box.x() + x + 0.25, box.maxY());
    }
    for (float y = 16; y < box.height(); y += 16) {
        cairo_move_to(cr, box.x(), box.y() + y + 0.25);
        cairo_line_to(cr, box.maxX(), box.y() + y + 0.25);
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

}
