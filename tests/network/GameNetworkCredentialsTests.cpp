#include "network/GameNetworkCredentials.h"

#include <gtest/gtest.h>
#include <string>

using network::GameNetworkCredentials;

namespace {

TEST(GameNetworkCredentialsTest, KeyAndSecretMustBeExactlyTheirLengthInAsciiLettersAndDigits)
{
    const std::string key(21, 'K');
    const std::string secret(43, 's');
    struct Case {
        std::string key;
        std::string secret;
        bool wellFormed;
    };
    const Case cases[] = {
        { key, secret, true },
        { "AbCdEfGhIjKlMnOpQrS09", "0123456789abcdefghijklmnopqrstuvwxyzABCDEFG", true },
        { "", "", false },
        { key, "", false },
        { "", secret, false },
        { key.substr(1), secret, false },
        { key + "K", secret, false },
        { key, secret.substr(1), false },
        { key, secret + "s", false },
        { key.substr(1) + "-", secret, false },
        { key.substr(1) + " ", secret, false },
        { key, secret.substr(1) + "_", false },
        { key.substr(1) + std::string(1, '\0'), secret, false },
        // 21 bytes, but one letter is not ASCII.
        { key.substr(2) + "\xc3\xa9", secret, false },
        { key, secret.substr(2) + "\xc3\xa9", false },
        // Swapped.
        { secret, key, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key + " / " + c.secret);
        EXPECT_EQ(GameNetworkCredentials::areWellFormed(c.key, c.secret), c.wellFormed);
    }
}

}
