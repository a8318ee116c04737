#pragma once

#include <cstdint>
#include <functional>
#include <string>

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

}
