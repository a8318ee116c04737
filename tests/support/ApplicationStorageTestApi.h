#pragma once

// What only tests do to the process-wide settings store.

#include "app/ApplicationStorage.h"
#include "app/GameSettings.h"

class ApplicationStorageTestApi {
public:
    // Gives the settings their defaults again, at the same address.
    static void reset() { *ApplicationStorage::sharedStorage()->gameSettings() = GameSettings {}; }
};
