#include "Clock.h"

#include <chrono>

namespace kit {

namespace {
double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}

SteadyClock::SteadyClock()
    : m_origin(steadySeconds())
{
}

double SteadyClock::now() const { return steadySeconds() - m_origin; }

}
