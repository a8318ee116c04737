#include "SdlAudio.h"

#include "kit/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace backend {

// SDL_mixer brings some sixty libraries with it (every codec it supports);
// loading them all at start-up costs more than the rest of the program's
// start. It is loaded with the first sound instead, and only the few calls
// used here are looked up.
struct SdlAudio::Mixer {
    void* library { nullptr };
    decltype(&Mix_OpenAudio) openAudio { nullptr };
    decltype(&Mix_AllocateChannels) allocateChannels { nullptr };
    decltype(&Mix_LoadWAV) loadWAV { nullptr };
    decltype(&Mix_PlayChannel) playChannel { nullptr };
    decltype(&Mix_HaltChannel) haltChannel { nullptr };
    decltype(&Mix_FreeChunk) freeChunk { nullptr };
    decltype(&Mix_CloseAudio) closeAudio { nullptr };

    template<typename F> bool find(F& function, const char* name)
    {
        function = reinterpret_cast<F>(SDL_LoadFunction(library, name));
        return function != nullptr;
    }

    bool load()
    {
        library = SDL_LoadObject("libSDL2_mixer-2.0.so.0");
        if (!library)
            return false;
        bool found = find(openAudio, "Mix_OpenAudio") && find(allocateChannels, "Mix_AllocateChannels")
            && find(loadWAV, "Mix_LoadWAV") && find(playChannel, "Mix_PlayChannel")
            && find(haltChannel, "Mix_HaltChannel") && find(freeChunk, "Mix_FreeChunk")
            && find(closeAudio, "Mix_CloseAudio");
        if (!found) {
            SDL_UnloadObject(library);
            library = nullptr;
        }
        return found;
    }
};

SdlAudio::SdlAudio() = default;

SdlAudio::~SdlAudio()
{
    if (m_state == State::Open) {
        m_mixer->haltChannel(-1);
        for (auto& entry : m_chunks) {
            if (entry.second)
                m_mixer->freeChunk(entry.second);
        }
        m_mixer->closeAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // The library stays loaded: its threads may still be winding down.
}

bool SdlAudio::open()
{
    if (m_state != State::Closed)
        return m_state == State::Open;
    m_state = State::Failed;
    m_mixer = std::make_unique<Mixer>();
    if (!m_mixer->load()) {
        kit::Log::format("No sound: SDL_mixer could not be loaded (%s)", SDL_GetError());
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        kit::Log::format("No sound: %s", SDL_GetError());
        return false;
    }
    // Short buffers: a click must follow the tap at once.
    if (m_mixer->openAudio(frequency, AUDIO_S16SYS, 2, 512) != 0) {
        kit::Log::format("No sound: %s", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    m_mixer->allocateChannels(channels);
    m_state = State::Open;
    return true;
}

Mix_Chunk* SdlAudio::chunk(const std::string& path)
{
    auto found = m_chunks.find(path);
    if (found != m_chunks.end())
        return found->second;
    Mix_Chunk* loaded = m_mixer->loadWAV(path.c_str());
    if (!loaded)
        kit::Log::format("Sound %s could not be loaded: %s", path.c_str(), SDL_GetError());
    m_chunks.emplace(path, loaded);
    return loaded;
}

void SdlAudio::play(const std::string& path)
{
    if (!open())
        return;
    if (Mix_Chunk* sound = chunk(path)) {
        // -1 when every channel is busy: the effect is skipped, as a phone
        // drops sounds beyond its limit.
        m_mixer->playChannel(-1, sound, 0);
    }
}

}
