#include "GameNetworkClient.h"

#include "GameNetworkService.h"

namespace GameNetworkClient {

using network::GameNetworkService;

void startService(const std::string& productKey, const std::string& productSecret, const std::string& displayName)
{
    GameNetworkService::shared().startService(productKey, productSecret, displayName);
}

void notifyDidBecomeActive() { GameNetworkService::shared().lifecycleNotice("notifyDidBecomeActive"); }

void notifyWillResignActive() { GameNetworkService::shared().lifecycleNotice("notifyWillResignActive"); }

void notifyDidEnterBackground() { GameNetworkService::shared().didEnterBackground(); }

void notifyWillEnterForeground() { GameNetworkService::shared().lifecycleNotice("notifyWillEnterForeground"); }

void presentDashboard() { GameNetworkService::shared().presentDashboard(); }

void postHighScore(
    int64_t score, const std::string& leaderboardId, std::function<void()> onSuccess, std::function<void()> onFailure)
{
    GameNetworkService::shared().postHighScore(score, leaderboardId, std::move(onSuccess), std::move(onFailure));
}

bool awardAchievement(const std::string& achievementId, double percentComplete, bool showNotification)
{
    return GameNetworkService::shared().awardAchievement(achievementId, percentComplete, showNotification);
}

}
