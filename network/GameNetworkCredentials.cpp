#include "GameNetworkCredentials.h"

#include <algorithm>

namespace network {

namespace {
// ASCII only: std::isalnum would follow the locale and take other letters.
bool isAsciiLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool isWellFormed(std::string_view value, size_t length)
{
    return value.size() == length && std::all_of(value.begin(), value.end(), isAsciiLetterOrDigit);
}
}

bool GameNetworkCredentials::isWellFormedProductKey(std::string_view key)
{
    return isWellFormed(key, productKeyLength);
}

bool GameNetworkCredentials::isWellFormedProductSecret(std::string_view secret)
{
    return isWellFormed(secret, productSecretLength);
}

}
