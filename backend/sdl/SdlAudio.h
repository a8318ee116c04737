#pragma once

#include <memory>
#include <string>
#include <unordered_map>

struct Mix_Chunk;

namespace backend {

// Sound effects through SDL_mixer. The library and the device are loaded
// and opened on the first sound, so that start-up does not pay for them;
// effects play on free channels and overlap.
class SdlAudio {
public:
    SdlAudio();
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Starts the .wav file playing and returns at once. A missing file or
    // no audio device plays nothing (and says so once in the log).
    void play(const std::string& path);

    static constexpr int frequency = 44100;
    static constexpr int channels = 8;

private:
    bool open();
    Mix_Chunk* chunk(const std::string& path);

    enum class State {
        Closed,
        Open,
        Failed
    };
    struct Mixer;
    State m_state { State::Closed };
    std::unique_ptr<Mixer> m_mixer;
    // nullptr: the file could not be loaded (not tried again).
    std::unordered_map<std::string, Mix_Chunk*> m_chunks;
};

}
