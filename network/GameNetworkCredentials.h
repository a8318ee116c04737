#pragma once

#include <string_view>

namespace network {

// The shape of the product key and secret the build passes in. The values
// themselves are never kept, logged, shown or stored: only whether they look
// right.
class GameNetworkCredentials {
public:
    static constexpr size_t productKeyLength = 21;
    static constexpr size_t productSecretLength = 43;

    static bool isWellFormedProductKey(std::string_view key);
    static bool isWellFormedProductSecret(std::string_view secret);
    static bool areWellFormed(std::string_view key, std::string_view secret)
    {
        return isWellFormedProductKey(key) && isWellFormedProductSecret(secret);
    }
};

}
