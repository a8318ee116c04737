#pragma once

// What only tests reach of the score service behind GameNetworkClient.

#include "network/GameNetworkService.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

class GameNetworkTestApi {
public:
    using Call = network::GameNetworkService::Call;

    // Every client call reported by name ("startService",
    // "notifyDidEnterBackground", "postHighScore", ...) before it runs.
    static void setCallObserver(std::function<void(const std::string& call)> observer)
    {
        if (!observer) {
            service().setCallObserver({});
            return;
        }
        service().setCallObserver([observer = std::move(observer)](const Call& call) { observer(call.name); });
    }
    // Every client call with its arguments. The observer above and this
    // recorder share one place: setting either replaces the other.
    static void setCallRecorder(std::function<void(const Call& call)> recorder)
    {
        service().setCallObserver(std::move(recorder));
    }
    // The wall clock that dates scores and completions; an empty function
    // restores the system clock.
    static void setClock(std::function<int64_t()> secondsSinceEpoch)
    {
        service().setClock(std::move(secondsSinceEpoch));
    }
    // Forgets everything, the observer and the clock included; the next call
    // reopens the store in the documents folder of that moment.
    static void shutdown() { service().shutdown(); }

private:
    static network::GameNetworkService& service() { return network::GameNetworkService::shared(); }
};
