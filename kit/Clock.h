#pragma once

namespace kit {

// Seconds on a monotonic time line. The window uses the steady clock; tests
// use a virtual clock that only moves when told to.
class Clock {
public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

class SteadyClock final : public Clock {
public:
    SteadyClock();
    double now() const override;

private:
    double m_origin { 0 };
};

class VirtualClock final : public Clock {
public:
    double now() const override { return m_now; }
    void setNow(double t) { m_now = t; }

private:
    double m_now { 0 };
};

}
