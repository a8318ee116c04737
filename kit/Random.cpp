#include "Random.h"

#include <deque>
#include <random>

namespace kit::Random {

namespace {
struct Source {
    std::mt19937 engine { std::random_device {}() };
    std::deque<uint32_t> scripted;
};
Source& source()
{
    static Source s;
    return s;
}
}

uint32_t next()
{
    auto& s = source();
    if (!s.scripted.empty()) {
        uint32_t value = s.scripted.front();
        s.scripted.pop_front();
        return value;
    }
    return static_cast<uint32_t>(s.engine());
}

void seed(uint64_t value) { source().engine.seed(static_cast<std::mt19937::result_type>(value ^ (value >> 32))); }

void script(std::vector<uint32_t> values)
{
    source().scripted.insert(source().scripted.end(), values.begin(), values.end());
}

void clearScript() { source().scripted.clear(); }

size_t scriptedLeft() { return source().scripted.size(); }

}
