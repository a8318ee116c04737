#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <SDL_audio.h>

namespace kit {
class Clock;
}

namespace backend {

// Sound effects on SDL's own audio device: .wav files converted to the
// device's format when first played, mixed on its audio thread, up to
// `channels` at once, overlapping. (SDL_mixer would do the same with some
// sixty codec libraries in tow, megabytes of memory and tens of milliseconds
// to load for five short effects.)
//
// The device is open only while effects play: an open device keeps SDL's
// audio thread waking for every buffer, so it is closed (with the whole audio
// subsystem, whose hotplug threads wake too) once nothing has played for
// `linger` seconds, and opened again by the next effect.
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
    // A press of the pointer while the sound is on: opening the device takes
    // a moment, and a press usually brings an effect with its release, so
    // the device is opened now while effects are in use: before the first
    // one and within warmWindow seconds of the last. Presses that bring no
    // effect (a drag, a scroll) soon leave it closed.
    void prepare();
    // A frame of an animation was shown. Closing the device waits for its
    // thread, as long as a frame or longer, so it waits until frames have
    // stopped for `stillness` seconds.
    void animationFrameShown();
    // When closeIfIdle() has work: the moment the open device has been idle
    // for `linger` seconds, and the screen still; infinity while it is closed.
    double nextCheck() const;
    // Closes the device once no effect has played or been prepared for
    // `linger` seconds, none is still sounding and the screen is still.
    void closeIfIdle();

    bool isOpen() const { return m_device != 0; }
    // Effects sounding now.
    int playing() const;

    static constexpr int frequency = 44100;
    static constexpr int channels = 8;
    static constexpr double defaultLinger = 1.5;
    static constexpr double warmWindow = 30;
    static constexpr double retryDelay = 5;
    static constexpr double stillness = 0.1;

    // An effect sounding: its samples, in the device's format, and how far it got.
    struct Voice {
        const std::vector<uint8_t>* samples { nullptr };
        size_t position { 0 };
    };
    // Mixes the voices into `stream` (`length` bytes, silence first) with
    // clipping, moves them on, and drops those that ended; the audio thread
    // does this for every buffer. Returns how many voices are left.
    static int mix(uint8_t* stream, int length, SDL_AudioFormat format, uint8_t silence, Voice* voices, int count);

private:
    bool open();
    void close();
    const std::vector<uint8_t>* samples(const std::string& path);
    double now() const;
    static void SDLCALL fill(void* self, Uint8* stream, int length);

    const kit::Clock& m_clock;
    double m_linger;
    SDL_AudioDeviceID m_device { 0 };
    SDL_AudioSpec m_spec {};
    bool m_played { false };
    bool m_failureLogged { false };
    static constexpr double never = -std::numeric_limits<double>::infinity();
    double m_failedAt { never };
    // The last play and the last moment something kept the device busy (a
    // play, a prepare, the end of an effect).
    double m_lastPlay { never };
    double m_busyUntil { never };
    double m_lastAnimationFrame { never };
    // Effects converted to the device's format, kept while it stays the same.
    std::unordered_map<std::string, std::vector<uint8_t>> m_sounds;
    SDL_AudioFormat m_soundsFormat { 0 };
    int m_soundsFrequency { 0 };
    int m_soundsChannels { 0 };
    // Files whose failure to load has been logged (until they load).
    std::unordered_set<std::string> m_reported;
    // Shared with the audio thread, under the device's lock.
    std::array<Voice, channels> m_voices {};
    int m_voiceCount { 0 };
};

}
