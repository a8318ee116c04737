#include "SdlAudio.h"

#include "kit/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace backend {

SdlAudio::~SdlAudio()
{
    if (m_state != State::Open)
        return;
    Mix_HaltChannel(-1);
    for (auto& entry : m_chunks) {
        if (entry.second)
            Mix_FreeChunk(entry.second);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SdlAudio::open()
{
    if (m_state != State::Closed)
        return m_state == State::Open;
    m_state = State::Failed;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        kit::Log::format("No sound: %s", SDL_GetError());
        return false;
    }
    // Short buffers: a click must follow the tap at once.
    if (Mix_OpenAudio(frequency, AUDIO_S16SYS, 2, 512) != 0) {
        kit::Log::format("No sound: %s", Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(channels);
    m_state = State::Open;
    return true;
}

Mix_Chunk* SdlAudio::chunk(const std::string& path)
{
    auto found = m_chunks.find(path);
    if (found != m_chunks.end())
        return found->second;
    Mix_Chunk* loaded = Mix_LoadWAV(path.c_str());
    if (!loaded)
        kit::Log::format("Sound %s could not be loaded: %s", path.c_str(), Mix_GetError());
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
        Mix_PlayChannel(-1, sound, 0);
    }
}

}
