#pragma once

#include "GameSettings.h"

#include <memory>

// The one process-wide settings store, holding the game's one GameSettings.
// It is created on first use under a lock and lives until the process ends.
// No holder can make, copy, move, delete or replace it: the constructor and
// destructor are private and copying is deleted, so every holder's pointer is
// the same store, and its settings stay at one address for the whole run.
class ApplicationStorage {
public:
    static ApplicationStorage* sharedStorage();

    GameSettings* gameSettings() const { return m_gameSettings.get(); }

    ApplicationStorage(const ApplicationStorage&) = delete;
    ApplicationStorage& operator=(const ApplicationStorage&) = delete;
    ApplicationStorage(ApplicationStorage&&) = delete;
    ApplicationStorage& operator=(ApplicationStorage&&) = delete;

private:
    ApplicationStorage();
    ~ApplicationStorage() = default;

    const std::unique_ptr<GameSettings> m_gameSettings;
};
