#include "FlipsideViewController.h"

#include "AchievementIds.h"
#include "BrelvinAppDelegate.h"
#include "FlipsideCells.h"
#include "FlipsideSharedState.h"
#include "GameRules.h"
#include "Sound.h"
#include "kit/Button.h"
#include "kit/Timer.h"

namespace {

using FlipsideCells::CellLook;

struct Candidate {
    kit::Button* cell;
    int32_t value;
};

}

void FlipsideViewController::populatePowerUps()
{
    for (auto& kind : powerUpKinds())
        m_powerUps.push_back(std::move(kind));
}

void FlipsideViewController::rePopPowerups()
{
    m_powerUps.clear();
    populatePowerUps();
}

int32_t FlipsideViewController::choosePowerUp()
{
    uint32_t r = kit::Random::next();
    if (m_powerUps.empty())
        return 0;
    return static_cast<int32_t>(r % static_cast<uint32_t>(m_powerUps.size()));
}

kit::Button* FlipsideViewController::selectInactiveButton()
{
    std::vector<kit::Button*> inactive;
    for (int32_t k = 0; k < cellCount(); ++k) {
        kit::Button* cell = cellAt(k);
        if (cell && FlipsideCells::lookOf(*cell) == CellLook::Matched)
            inactive.push_back(cell);
    }
    if (inactive.empty())
        return nullptr;
    return inactive[kit::Random::next() % static_cast<uint32_t>(inactive.size())];
}

void FlipsideViewController::addPowerUp(kit::Button* button)
{
    if (!button)
        return;
    m_onScreenPowerUps.push_back({ std::static_pointer_cast<kit::Button>(button->sharedFromThis()), m_timeStart });
}

void FlipsideViewController::placePowerUp()
{
    kit::Button* cell = selectInactiveButton();
    // Drawn whether or not a cell was found.
    uint32_t r = kit::Random::next();
    if (!cell || m_powerUps.empty())
        return;
    const PowerUpKind& kind = m_powerUps[static_cast<size_t>(choosePowerUp())];
    FlipsideCells::setPowerUpLook(
        *cell, GameRules::showsQuestionMark(r) ? questionMarkImage : kind.image, CellLook::Matched);
    cell->setTitle(kind.identifier);
    cell->setTitleColor(kit::Color::clear());
    cell->addAction("powerUpPressed", actionNamed("powerUpPressed"));
    addPowerUp(cell);
}

void FlipsideViewController::turnOffPowerUp(kit::Button* button)
{
    if (!button)
        return;
    FlipsideCells::setLook(*button, CellLook::Matched, CellLook::Matched);
    button->removeAction("powerUpPressed");
    button->setTitle("");
    for (auto it = m_onScreenPowerUps.begin(); it != m_onScreenPowerUps.end(); ++it) {
        if (it->button.get() == button) {
            m_onScreenPowerUps.erase(it);
            break;
        }
    }
}

void FlipsideViewController::powerUpPressed(kit::Button* sender)
{
    Sound().play("click");
    if (!sender)
        return;
    // Held across the effects: a time change may end the round, and the
    // cell must still be there to be turned off.
    auto cell = std::static_pointer_cast<kit::Button>(sender->sharedFromThis());
    std::string identifier = cell->title();
    auto award = [this](const char* id) {
        if (m_mainDelegate)
            m_mainDelegate->getAchievement(id);
    };
    if (identifier == "MP") {
        Sound().play("powerUp");
        award(AchievementIds::powerSurge);
        startMathPower();
    } else if (identifier == "TI") {
        Sound().play("powerUp");
        adjustTime(GameRules::timeIncreaseSeconds);
        award(AchievementIds::borrowedTime);
    } else if (identifier == "H") {
        Sound().play("powerUp");
        award(AchievementIds::brightIdea);
        hintSearch();
    } else if (identifier == "MR") {
        Sound().play("powerDown");
        award(AchievementIds::bumpyRide);
        m_multiplier = GameRules::startingMultiplier;
        parseMultiplier();
    } else if (identifier == "TD") {
        Sound().play("powerDown");
        award(AchievementIds::bumpyRide);
        adjustTime(-GameRules::timeDecreaseSeconds);
    }
    turnOffPowerUp(cell.get());
}

void FlipsideViewController::startMathPower()
{
    for (int32_t k = 0; k < cellCount(); ++k) {
        kit::Button* cell = cellAt(k);
        if (cell && FlipsideCells::lookOf(*cell) == CellLook::InPlay) {
            FlipsideCells::setLook(*cell, CellLook::MathPower);
            cell->setTitleColor(mathPowerTitleColour());
        }
    }
    sharedState().mathPower = true;
    m_mathTimeLeft = GameRules::saturatingAdd(m_mathTimeLeft, GameRules::mathPowerSeconds);
    m_multiplier = GameRules::doubledMultiplier(m_multiplier);
    parseMultiplier();
    stopTimer(m_mathPowerTimer);
    m_mathPowerTimer = scheduleTimer(GameRules::clockInterval, true, &FlipsideViewController::switchOffMathPower);
}

void FlipsideViewController::switchOffMathPower()
{
    m_mathTimeLeft = GameRules::saturatingAdd(m_mathTimeLeft, -1);
    if (m_mathTimeLeft > 0)
        return;
    for (int32_t k = 0; k < cellCount(); ++k) {
        kit::Button* cell = cellAt(k);
        if (cell && FlipsideCells::lookOf(*cell) == CellLook::MathPower) {
            cell->setTitleColor(kit::Color::white());
            FlipsideCells::setLook(*cell, CellLook::InPlay);
        }
    }
    stopTimer(m_mathPowerTimer);
    sharedState().mathPower = false;
    m_mathTimeLeft = 0;
    m_multiplier = GameRules::halvedMultiplier(m_multiplier);
    parseMultiplier();
}

void FlipsideViewController::hintSearch()
{
    int32_t cells = cellCount();
    bool subtraction = sharedState().mathType == GameRules::subtraction;
    // Every pass ends the search or marks one more cell, so there are at
    // most as many passes as cells.
    for (int32_t pass = 0; pass <= cells; ++pass) {
        std::vector<Candidate> candidates;
        for (int32_t k = 0; k < cells; ++k) {
            kit::Button* cell = cellAt(k);
            auto look = cell ? FlipsideCells::lookOf(*cell) : std::nullopt;
            if (look == CellLook::InPlay || look == CellLook::Picked || look == CellLook::MathPower)
                candidates.push_back({ cell, GameRules::intValue(cell->title()) });
        }
        if (candidates.size() < 2)
            return;
        auto qualifies = [&](const Candidate& c) { return !subtraction || c.value >= m_total; };
        bool any = false;
        for (const auto& c : candidates)
            any = any || qualifies(c);
        if (!any)
            return;
        size_t index;
        do
            index = kit::Random::next() % static_cast<uint32_t>(candidates.size());
        while (!qualifies(candidates[index]));

        Candidate first = candidates[index];
        FlipsideCells::setLook(*first.cell, CellLook::Hinted);
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
        shuffle(candidates);
        for (const auto& c : candidates) {
            int64_t result = subtraction ? static_cast<int64_t>(first.value) - c.value
                                         : static_cast<int64_t>(first.value) + c.value;
            bool partner = (subtraction || sharedState().mathType == GameRules::addition) && result == m_total;
            if (partner) {
                FlipsideCells::setLook(*c.cell, CellLook::Hinted);
                c.cell->setTitleColor(kit::Color::white());
                return;
            }
        }
    }
}

void FlipsideViewController::expirePowerUps()
{
    std::vector<std::shared_ptr<kit::Button>> expired;
    for (const auto& live : m_onScreenPowerUps) {
        if (GameRules::powerUpExpired(live.time, m_timeStart))
            expired.push_back(live.button);
    }
    for (const auto& button : expired)
        turnOffPowerUp(button.get());
}
