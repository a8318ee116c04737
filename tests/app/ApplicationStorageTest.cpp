#include "app/ApplicationStorage.h"
#include "tests/support/ApplicationStorageTestApi.h"

#include <gtest/gtest.h>
#include <latch>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

// Holders get a pointer and can do nothing with the store but use it: no
// making another, no copy or move into a store of their own, no delete.
static_assert(!std::is_default_constructible_v<ApplicationStorage>);
static_assert(!std::is_copy_constructible_v<ApplicationStorage>);
static_assert(!std::is_move_constructible_v<ApplicationStorage>);
static_assert(!std::is_copy_assignable_v<ApplicationStorage>);
static_assert(!std::is_move_assignable_v<ApplicationStorage>);
static_assert(!std::is_destructible_v<ApplicationStorage>);

TEST(ApplicationStorage, EveryCallFromEveryThreadGetsTheOneStore)
{
    // Each test runs in a process of its own under ctest, so the threads race
    // to create the store here.
    constexpr int threadCount = 8;
    std::vector<ApplicationStorage*> seen(threadCount, nullptr);
    std::latch start(threadCount);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; ++i) {
        threads.emplace_back([&, i] {
            start.arrive_and_wait();
            seen[i] = ApplicationStorage::sharedStorage();
        });
    }
    for (auto& thread : threads)
        thread.join();

    ApplicationStorage* store = ApplicationStorage::sharedStorage();
    ASSERT_NE(store, nullptr);
    for (auto* pointer : seen)
        EXPECT_EQ(pointer, store);
    EXPECT_EQ(ApplicationStorage::sharedStorage(), store);
}

TEST(ApplicationStorage, HoldsOneSettingsRecordAtOneAddress)
{
    ApplicationStorage* store = ApplicationStorage::sharedStorage();
    GameSettings* settings = store->gameSettings();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(store->gameSettings(), settings);

    // What one screen writes, the next one reads through its own lookup.
    settings->setGridSize(5);
    settings->setSelectedDifficulty("hard");
    EXPECT_EQ(ApplicationStorage::sharedStorage()->gameSettings()->gridSize(), 5);
    EXPECT_EQ(ApplicationStorage::sharedStorage()->gameSettings()->selectedDifficulty(), "hard");

    // Screens keep the pointer, so a reset must not move the settings.
    ApplicationStorageTestApi::reset();
    EXPECT_EQ(store->gameSettings(), settings);
    EXPECT_EQ(settings->gridSize(), 0);
    EXPECT_FALSE(settings->selectedDifficulty().has_value());
}

}
