#pragma once

// What the game sends the score service, as the tests see it.

#include "network/GameNetworkClient.h"
#include "quillix/ProductCredentials.h"
#include "tests/support/GameNetworkTestApi.h"

#include <ostream>
#include <string>
#include <vector>

namespace network {

inline std::string describe(const GameNetworkService::Call& call)
{
    std::string text = call.name + "(";
    for (size_t i = 0; i < call.arguments.size(); ++i)
        text += (i ? ", " : "") + call.arguments[i];
    return text + ")";
}

// How gtest prints a call in a failure.
inline void PrintTo(const GameNetworkService::Call& call, std::ostream* os) { *os << describe(call); }

}

// The product key and secret this build gives the game (./test gives
// made-up ones of the right shapes; a bare configure gives none).
inline std::string expectedProductKey() { return quillix::build::productKey; }
inline std::string expectedProductSecret() { return quillix::build::productSecret; }

// Every call to the score service, with its arguments, while it lives.
class ClientCallRecorder {
public:
    ClientCallRecorder()
    {
        GameNetworkTestApi::setCallRecorder([this](const GameNetworkTestApi::Call& call) { calls.push_back(call); });
    }
    ~ClientCallRecorder() { GameNetworkTestApi::setCallRecorder({}); }
    ClientCallRecorder(const ClientCallRecorder&) = delete;
    ClientCallRecorder& operator=(const ClientCallRecorder&) = delete;

    // The calls of one name, in order.
    std::vector<GameNetworkTestApi::Call> named(const std::string& name) const
    {
        std::vector<GameNetworkTestApi::Call> found;
        for (const auto& call : calls) {
            if (call.name == name)
                found.push_back(call);
        }
        return found;
    }

    std::vector<GameNetworkTestApi::Call> calls;
};
