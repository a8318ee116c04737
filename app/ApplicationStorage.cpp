#include "ApplicationStorage.h"

#include <mutex>

namespace {
// Both are constant-initialised, so the store can be asked for from any
// static initialiser or destructor without an order problem.
constinit std::mutex storageLock;
constinit ApplicationStorage* storage = nullptr;
}

ApplicationStorage* ApplicationStorage::sharedStorage()
{
    std::lock_guard guard(storageLock);
    // Never freed: the store lasts as long as the process.
    if (!storage)
        storage = new ApplicationStorage;
    return storage;
}

ApplicationStorage::ApplicationStorage()
    : m_gameSettings(std::make_unique<GameSettings>())
{
}
