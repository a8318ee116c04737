#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The game's social gaming service: a local store of scores and achievements
// (SQLite in the documents directory), its dashboard and its notices. One
// client per process; every call comes from the main thread and returns at once.
namespace GameNetworkClient {

// Key and secret are build settings; malformed or missing values leave the
// client running locally (one log line, values never logged).
void startService(const std::string& productKey, const std::string& productSecret, const std::string& displayName);
void notifyDidBecomeActive();
void notifyWillResignActive();
void notifyDidEnterBackground();
void notifyWillEnterForeground();
// Shows the dashboard over the whole window; its close button closes it.
void presentDashboard();
void postHighScore(
    int64_t score, const std::string& leaderboardId, std::function<void()> onSuccess, std::function<void()> onFailure);
// Marks the achievement complete at `percentComplete`; the first completion
// shows a notice banner when asked. Returns whether the call was accepted.
bool awardAchievement(const std::string& achievementId, double percentComplete, bool showNotification);

// Tests: every call above is reported by name ("startService",
// "notifyDidEnterBackground", "postHighScore", ...) before it runs.
void setCallObserver(std::function<void(const std::string& call)> observer);
// Tests: one call as it was sent, its arguments in order as text: scores in
// decimal, the percentage as the shortest text that reads back the same
// double ("100", "50", "99.5"), flags "true" or "false", and a completion
// callback "empty" or "set". The observer above and this recorder share one
// place: setting either replaces the other.
struct Call {
    std::string name;
    std::vector<std::string> arguments;
    bool operator==(const Call&) const = default;
};
void setCallRecorder(std::function<void(const Call& call)> recorder);
// Tests: the wall clock that dates scores and completions (seconds since the
// epoch); an empty function restores the system clock.
void setClockForTesting(std::function<int64_t()> secondsSinceEpoch);
// Tests: closes the store, takes the dashboard and any notice off the screen
// and forgets all state, the observer and the test clock included (the next
// call reopens the store, in the documents folder of that moment).
void shutdownForTesting();

}
