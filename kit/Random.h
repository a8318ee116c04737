#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

// The process's random source: uniform 32-bit values. Tests seed it, or
// script the next values (scripted values come first, then the generator).
namespace Random {
uint32_t next();
void seed(uint64_t seed);
void script(std::vector<uint32_t> values);
void clearScript();
size_t scriptedLeft();
}

}
