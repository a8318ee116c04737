#pragma once

#include "kit/Platform.h"

#include <deque>
#include <string>
#include <vector>

namespace backend {

// A platform without a machine: a virtual clock, an offscreen surface, an
// event queue the test fills, and a record of every sound and vibration.
class HeadlessPlatform final : public kit::Platform {
public:
    explicit HeadlessPlatform(float scale = 2);
    ~HeadlessPlatform() override;

    const kit::Clock& clock() const override { return m_clock; }
    kit::VirtualClock& virtualClock() { return m_clock; }
    // The next queued event; with none, the clock jumps to a finite deadline.
    // Idle with nothing queued and nothing due, it answers Quit, so that a
    // headless run() always ends.
    std::optional<kit::Event> waitEvent(double deadline) override;
    float scale() const override { return m_scale; }
    cairo_surface_t* beginFrame() override;
    void endFrame() override { ++m_framesDrawn; }
    void playSound(const std::string& path) override;
    void prepareSound() override { m_soundPreparations.push_back(m_clock.now()); }
    void vibrate() override { m_vibrationTimes.push_back(m_clock.now()); }
    bool isSuspended() const override { return m_suspended; }
    void setSuspended(bool suspended) { m_suspended = suspended; }

    void pushEvent(const kit::Event& event) { m_events.push_back(event); }
    cairo_surface_t* surface() const { return m_surface; }
    int framesDrawn() const { return m_framesDrawn; }

    struct PlayedSound {
        std::string path;
        std::string name; // file name without folder and extension
        double time;
        bool fileExists;
    };
    const std::vector<PlayedSound>& sounds() const { return m_sounds; }
    int vibrations() const { return static_cast<int>(m_vibrationTimes.size()); }
    const std::vector<double>& vibrationTimes() const { return m_vibrationTimes; }
    // When the sound device was asked to get ready (prepareSound).
    const std::vector<double>& soundPreparations() const { return m_soundPreparations; }
    void clearRecords();

private:
    kit::VirtualClock m_clock;
    float m_scale;
    cairo_surface_t* m_surface { nullptr };
    std::deque<kit::Event> m_events;
    std::vector<PlayedSound> m_sounds;
    std::vector<double> m_vibrationTimes;
    std::vector<double> m_soundPreparations;
    bool m_suspended { false };
    int m_framesDrawn { 0 };
};

}
