#include "FlipsideViewController.h"

#include "FlipsideCells.h"
#include "FlipsideSharedState.h"
#include "GameRules.h"
#include "GameSettings.h"
#include "Sound.h"
#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/Timer.h"

namespace {

// A judged pair stays on the task line this long.
constexpr double clearUpDelay = 1.5;

using FlipsideCells::CellLook;

}

void FlipsideViewController::showPickedLook(kit::Button* cell)
{
    FlipsideCells::setLook(*cell, CellLook::Picked);
    cell->setTitleColor(kit::Color::white());
}

void FlipsideViewController::putBackInPlay(kit::Button* cell)
{
    if (sharedState().mathPower) {
        cell->setTitleColor(mathPowerTitleColour());
        FlipsideCells::setLook(*cell, CellLook::MathPower);
    } else {
        cell->setTitleColor(kit::Color::white());
        FlipsideCells::setLook(*cell, CellLook::InPlay);
    }
}

void FlipsideViewController::buttonPressed(kit::Button* sender)
{
    Sound().play("click");
    if (!sender)
        return;
    kit::Button* cell = cellWithTag(sender->tag());
    if (!cell)
        return;
    setLastClicked(cell);
    showPickedLook(cell);

    if (sender->currentTitle().empty())
        return;

    if (checkArrayFor(sender->tag())) {
        // The picked number tapped again: every pick is cancelled, at no cost.
        clearSelected();
        parseTaskLabel();
        touchFeedbackOn(lastClicked(), std::nullopt);
        return;
    }

    m_selectedButtons.push_back({ sender->tag(), GameRules::intValue(sender->title()), sharedState().constantCount });
    parseTaskLabel();
    checkButtons();
}

bool FlipsideViewController::checkArrayFor(int32_t tag) const
{
    for (const auto& entry : m_selectedButtons) {
        if (entry.tag == tag)
            return true;
    }
    return false;
}

void FlipsideViewController::clearSelected()
{
    for (const auto& entry : m_selectedButtons) {
        if (kit::Button* cell = cellWithTag(entry.tag))
            putBackInPlay(cell);
    }
    m_selectedButtons.clear();
}

void FlipsideViewController::checkButtons()
{
    std::optional<std::string> feedback = std::string();
    if (static_cast<int64_t>(m_selectedButtons.size()) == settings()->noNos()) {
        std::vector<int32_t> values;
        std::vector<float> times;
        for (const auto& entry : m_selectedButtons) {
            values.push_back(entry.value);
            times.push_back(entry.pressedTime);
        }
        bool correct = GameRules::pairResult(values, sharedState().mathType) == m_total;

        for (const auto& entry : m_selectedButtons) {
            kit::Button* cell = cellWithTag(entry.tag);
            if (!cell)
                continue;
            if (correct) {
                cell->setTitle("");
                FlipsideCells::setLook(*cell, CellLook::Matched, CellLook::Matched);
                cell->removeAction("buttonPressed");
            } else {
                putBackInPlay(cell);
            }
        }
        float d = GameRules::pairTime(times);
        m_selectedButtons.clear();

        if (correct) {
            if (sharedState().fastestPair > d || sharedState().fastestPair == 0)
                sharedState().fastestPair = d;
            m_pairsFound = GameRules::saturatingAdd(m_pairsFound, 1);
            m_multiplier = GameRules::raisedMultiplier(m_multiplier, sharedState().mathPower);
            parseMultiplier();
            int32_t points = scoreCalc(GameRules::correctPairBase);
            feedback = GameRules::correctPairText(points);
            incrementScore(points);
            adjustTime(settings()->perIncrement());
            Sound().play("correct");
            sharedState().correctPairs = GameRules::saturatingAdd(sharedState().correctPairs, 1);
        } else {
            feedback = GameRules::wrongPairText();
            decrementScore(GameRules::wrongPairPoints);
            adjustTime(-GameRules::wrongPairSeconds);
            Sound().play("incorrect");
            sharedState().incorrectPairs = GameRules::saturatingAdd(sharedState().incorrectPairs, 1);
        }

        // Each clear-up fires once; one still waiting from an earlier pair
        // is replaced here without being stopped.
        m_clearUpTimer = scheduleTimer(clearUpDelay, false, &FlipsideViewController::parseTaskLabel);

        if (m_pairsFound == GameRules::pairsPerRound(m_gridSize, settings()->noNos()))
            endGame();
    }
    touchFeedbackOn(lastClicked(), feedback);
}

void FlipsideViewController::disableAllButtons()
{
    for (int32_t k = 0; k < cellCount(); ++k) {
        kit::Button* cell = cellAt(k);
        if (!cell)
            continue;
        cell->removeAction("buttonPressed");
        auto look = FlipsideCells::lookOf(*cell);
        if (look == CellLook::InPlay || look == CellLook::Picked || look == CellLook::MathPower
            || look == CellLook::Hinted) {
            decrementScore(GameRules::leftOverPoints);
            sharedState().incorrectPairs = GameRules::saturatingAdd(sharedState().incorrectPairs, 1);
            FlipsideCells::setLook(*cell, CellLook::LeftOver, CellLook::LeftOver);
        }
    }
}

int32_t FlipsideViewController::scoreCalc(int32_t base) const
{
    return GameRules::scoreCalc(base, m_timeStart, settings()->difficultyExtra(), m_multiplier);
}

void FlipsideViewController::incrementScore(int32_t points)
{
    m_totalScore = GameRules::saturatingAdd(m_totalScore, points);
    displayScore();
}

void FlipsideViewController::decrementScore(int32_t points)
{
    m_totalScore = GameRules::decreasedScore(m_totalScore, points);
    m_multiplier = GameRules::startingMultiplier;
    parseMultiplier();
    displayScore();
}

void FlipsideViewController::displayScore()
{
    if (m_scoreLbl)
        m_scoreLbl->setText(std::to_string(m_totalScore));
}

void FlipsideViewController::parseMultiplier()
{
    if (m_multiplierLbl)
        m_multiplierLbl->setText("x " + std::to_string(m_multiplier));
}
