#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The game's social gaming service: a local store of scores and achievements
// (SQLite in the documents directory), its dashboard and its notices. One
// client per process; every call comes from the main thread and returns
// promptly: a write the store cannot take now is kept and written later, and
// the player is told.
namespace GameNetworkClient {

// Key and secret are build settings, checked for their shape and otherwise
// unused: the local service works the same without them (a missing or
// malformed pair is said once in the log, the values never).
void startService(const std::string& productKey, const std::string& productSecret, const std::string& displayName);
void notifyDidBecomeActive();
void notifyWillResignActive();
void notifyDidEnterBackground();
void notifyWillEnterForeground();
// Shows the dashboard over the whole window; its close button closes it.
void presentDashboard();
// onSuccess runs once the score is in the store (at once, or when a later
// retry writes it); onFailure when there is no board to post to. Either runs
// on a later turn of the run loop.
void postHighScore(
    int64_t score, const std::string& leaderboardId, std::function<void()> onSuccess, std::function<void()> onFailure);
// Marks the achievement complete at `percentComplete`; the first completion
// shows a notice banner when asked. Returns whether the call was accepted (an
// id, and a percentage that is a number).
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
// and forgets all state, the observer, the test clock and the writes kept for
// later included (those stay in the journal, as they would after the program
// ended); the next call reopens the store, in the documents folder of that
// moment.
void shutdownForTesting();

}
