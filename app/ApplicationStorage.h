#pragma once

#include "GameSettings.h"

#include <memory>

// The one process-wide settings store. Created on first use under a lock and
// never destroyed; it cannot be copied, moved or deleted by a holder, so every
// holder's pointer is the same store.
class ApplicationStorage {
public:
    static ApplicationStorage* sharedStorage();

    GameSettings* gameSettings() const { return m_gameSettings.get(); }

    ApplicationStorage(const ApplicationStorage&) = delete;
    ApplicationStorage& operator=(const ApplicationStorage&) = delete;
    ApplicationStorage(ApplicationStorage&&) = delete;
    ApplicationStorage& operator=(ApplicationStorage&&) = delete;

    // Tests only: a fresh GameSettings with its defaults in the same store.
    void resetForTesting();

private:
    ApplicationStorage();
    ~ApplicationStorage() = default;

    std::unique_ptr<GameSettings> m_gameSettings;
};
