#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

struct Mix_Chunk;

namespace kit {
class Clock;
}

namespace backend {

// Sound effects through SDL_mixer. The library is loaded with the first
// sound, so that start-up does not pay for it; effects play on free channels
// and overlap. The device is open only while effects play: an open device
// keeps SDL's audio thread waking for every buffer, so it is closed (with
// the whole audio subsystem, whose hotplug threads wake too) once nothing has
// played for `linger` seconds, and opened again by the next effect.
class SdlAudio {
public:
    explicit SdlAudio(const kit::Clock& clock, double linger = defaultLinger);
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Starts the .wav file playing and returns at once. A file that cannot
    // be loaded plays nothing, says so in the log and is tried again at its
    // next play. Without a device nothing plays; opening it is tried again
    // at a play retryDelay seconds or more after the failure.
    void play(const std::string& path);
    // A press of the pointer: loading the library and opening the device
    // take a moment, and a press usually brings an effect with its release,
    // so the device is opened now while effects are in use: before the first
    // one (the sound is on at every start) and within warmWindow seconds of
    // the last. With the sound switched off presses soon leave it closed.
    void prepare();
    // When closeIfIdle() has work: the moment the open device has been idle
    // for `linger` seconds; infinity while it is closed.
    double nextCheck() const;
    // Closes the device once no effect has played or been prepared for
    // `linger` seconds and none is still sounding.
    void closeIfIdle();

    bool isOpen() const { return m_open; }
    // Effects sounding now.
    int playing() const;

    static constexpr int frequency = 44100;
    static constexpr int channels = 8;
    static constexpr double defaultLinger = 1.5;
    static constexpr double warmWindow = 30;
    static constexpr double retryDelay = 5;

private:
    bool open();
    void close();
    Mix_Chunk* chunk(const std::string& path);
    void freeChunks();
    double now() const;

    struct Mixer;
    const kit::Clock& m_clock;
    double m_linger;
    std::unique_ptr<Mixer> m_mixer;
    bool m_libraryMissing { false };
    bool m_open { false };
    bool m_played { false };
    bool m_failureLogged { false };
    static constexpr double never = -std::numeric_limits<double>::infinity();
    double m_failedAt { never };
    // The last play and the last moment something kept the device busy (a
    // play, a prepare, the end of an effect).
    double m_lastPlay { never };
    double m_busyUntil { never };
    // The device's format, which loaded effects are converted to.
    int m_frequency { 0 };
    uint16_t m_format { 0 };
    int m_outputChannels { 0 };
    std::unordered_map<std::string, Mix_Chunk*> m_chunks;
    // Files whose failure to load has been logged (until they load).
    std::unordered_set<std::string> m_reported;
};

}
