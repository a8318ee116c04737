#include "FlipsideViewController.h"

#include "FlipsideCells.h"
#include "FlipsideSharedState.h"
#include "GameRules.h"
#include "GameSettings.h"
#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/Label.h"

#include <optional>

namespace {

// One entry of a round's number list: a number, or (empty) the power-up cell.
using Entry = std::optional<int32_t>;

using FlipsideCells::CellLook;

}

int32_t FlipsideViewController::cellCount() const { return FlipsideCells::countFor(m_gridSize); }

kit::Button* FlipsideViewController::cellAt(int32_t k) const { return FlipsideCells::cellAt(m_interfaceView.get(), k); }

kit::Button* FlipsideViewController::cellWithTag(int32_t tag) const
{
    return FlipsideCells::cellWithTag(m_interfaceView.get(), tag);
}

void FlipsideViewController::createGridView()
{
    // The top edge keeps the grid clear of the heads-up display and the task line.
    float y = 135;
    if (m_gridSize == 4)
        y = 155;
    else if (m_gridSize == 3)
        y = 185;
    else if (m_gridSize == 2)
        y = 205;
    m_gridView = kit::View::make<kit::View>(kit::Rect(0, y, 320, 320));
    m_gridView->setBackgroundColor(kit::Color::clear());
    if (m_interfaceView)
        m_interfaceView->addSubview(m_gridView);
}

void FlipsideViewController::sizeGridView()
{
    float w = static_cast<float>(GameRules::saturate(static_cast<int64_t>(m_gridSize) * (boxSize + boxSpacing)));
    kit::Rect frame = m_gridView->frame();
    float interfaceWidth = m_interfaceView ? m_interfaceView->frame().width() : 320.0f;
    float x = interfaceWidth * 0.5f + w * -0.5f;
    m_gridView->setFrame(kit::Rect(x, frame.y(), w, w));
}

std::vector<int32_t> FlipsideViewController::returnNumber(int32_t target, int32_t amount)
{
    return GameRules::returnNumber(target, amount, sharedState().mathType);
}

std::vector<int32_t> FlipsideViewController::returnPairs(int32_t target, int32_t pairs)
{
    return GameRules::returnPairs(target, pairs, settings()->noNos(), sharedState().mathType);
}

void FlipsideViewController::drawGrid(int32_t n)
{
    const auto& functions = settings()->availableFunctions();
    sharedState().mathType = GameRules::drawMathType(functions.size());
    if (m_mathTypeLbl && static_cast<size_t>(sharedState().mathType) < functions.size())
        m_mathTypeLbl->setText(functions[static_cast<size_t>(sharedState().mathType)]);

    if (n < 0)
        n = 0;
    int32_t cells = FlipsideCells::countFor(n);
    int32_t noNos = settings()->noNos();
    int32_t groups = noNos > 0 ? cells / noNos : 0;
    std::vector<int32_t> numbers = returnPairs(m_total, groups);
    shuffle(numbers);

    std::vector<Entry> list(numbers.begin(), numbers.end());
    if (cells % 2 == 1) {
        size_t centre = static_cast<size_t>(cells / 2);
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(centre, list.size())), std::nullopt);
    }

    CellLook numberLook = sharedState().mathPower ? CellLook::MathPower : CellLook::InPlay;
    kit::Action pick = actionNamed("buttonPressed");
    kit::Action power = actionNamed("powerUpPressed");
    int32_t pitch = boxSize + boxSpacing;

    int32_t k = 0;
    for (int32_t row = 0; row < n; ++row) {
        for (int32_t column = 0; column < n; ++column, ++k) {
            auto cell = kit::View::make<kit::Button>(kit::Rect(static_cast<float>(pitch * column),
                static_cast<float>(pitch * row), static_cast<float>(boxSize), static_cast<float>(boxSize)));
            bool inList = static_cast<size_t>(k) < list.size();
            if (inList && list[static_cast<size_t>(k)]) {
                FlipsideCells::setLook(*cell, numberLook, CellLook::Picked);
                cell->setTitle(std::to_string(*list[static_cast<size_t>(k)]));
                cell->addAction("buttonPressed", pick);
                cell->setTitleColor(kit::Color::white());
            } else if (inList && !m_powerUps.empty()) {
                const PowerUpKind& kind = m_powerUps[static_cast<size_t>(choosePowerUp())];
                FlipsideCells::setPowerUpLook(*cell, kind.image);
                cell->setTitle(kind.identifier);
                cell->setTitleColor(kit::Color::clear());
                cell->addAction("powerUpPressed", power);
                addPowerUp(cell.get());
            } else {
                // Only a group size other than 2 leaves cells without an
                // entry; they stand empty, like a matched cell.
                FlipsideCells::setLook(*cell, CellLook::Matched, CellLook::Matched);
                cell->setTitle("");
            }
            cell->setTitleFont(kit::Font::systemFont(20));
            cell->setTag(FlipsideCells::tagOf(k));
            m_gridView->addSubview(std::move(cell));
        }
    }
}

void FlipsideViewController::createTaskLabel() { parseTaskLabel(); }

void FlipsideViewController::parseTaskLabel()
{
    size_t picks = m_selectedButtons.size();
    if (m_numberOne)
        m_numberOne->setHidden(picks >= 1);
    if (m_numberOneLbl)
        m_numberOneLbl->setText(picks >= 1 ? std::to_string(m_selectedButtons[0].value) : "");
    if (m_numberTwo)
        m_numberTwo->setHidden(picks >= 2);
    if (m_numberTwoLbl)
        m_numberTwoLbl->setText(picks >= 2 ? std::to_string(m_selectedButtons[1].value) : "");
    if (m_equalsLbl)
        m_equalsLbl->setText(std::to_string(m_total));
}

void FlipsideViewController::giveAllActions()
{
    kit::Action pick = actionNamed("buttonPressed");
    for (int32_t k = 0; k < cellCount(); ++k) {
        kit::Button* cell = cellAt(k);
        if (cell && !cell->title().empty())
            cell->addAction("buttonPressed", pick);
    }
}

void FlipsideViewController::removeAllActions()
{
    for (int32_t k = 0; k < cellCount(); ++k) {
        kit::Button* cell = cellAt(k);
        if (cell && !cell->title().empty())
            cell->removeAction("buttonPressed");
    }
}
