#include "SdlAudio.h"

#include "kit/Clock.h"
#include "kit/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>

namespace backend {

// SDL_mixer brings some sixty libraries with it (every codec it supports);
// loading them all at start-up costs more than the rest of the program's
// start. It is loaded with the first sound instead, and only the few calls
// used here are looked up.
struct SdlAudio::Mixer {
    void* library { nullptr };
    decltype(&Mix_OpenAudio) openAudio { nullptr };
    decltype(&Mix_QuerySpec) querySpec { nullptr };
    decltype(&Mix_AllocateChannels) allocateChannels { nullptr };
    decltype(&Mix_LoadWAV) loadWAV { nullptr };
    decltype(&Mix_PlayChannel) playChannel { nullptr };
    decltype(&Mix_Playing) channelsPlaying { nullptr };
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
        bool found = find(openAudio, "Mix_OpenAudio") && find(querySpec, "Mix_QuerySpec")
            && find(allocateChannels, "Mix_AllocateChannels") && find(loadWAV, "Mix_LoadWAV")
            && find(playChannel, "Mix_PlayChannel") && find(channelsPlaying, "Mix_Playing")
            && find(haltChannel, "Mix_HaltChannel") && find(freeChunk, "Mix_FreeChunk")
            && find(closeAudio, "Mix_CloseAudio");
        if (!found) {
            SDL_UnloadObject(library);
            library = nullptr;
        }
        return found;
    }
};

SdlAudio::SdlAudio(const kit::Clock& clock, double linger)
    : m_clock(clock)
    , m_linger(linger)
{
}

SdlAudio::~SdlAudio()
{
    if (m_open)
        close();
    freeChunks();
    // The library stays loaded: nothing of it runs once the device is closed,
    // and unloading it buys nothing at exit.
}

double SdlAudio::now() const { return m_clock.now(); }

bool SdlAudio::open()
{
    if (m_open)
        return true;
    if (m_libraryMissing)
        return false;
    if (!m_mixer) {
        auto mixer = std::make_unique<Mixer>();
        if (!mixer->load()) {
            kit::Log::format("No sound: SDL_mixer could not be loaded (%s)", SDL_GetError());
            m_libraryMissing = true;
            return false;
        }
        m_mixer = std::move(mixer);
    }
    // A device that would not open is not tried at every tap: each try can
    // take a while when there is no sound server.
    if (now() < m_failedAt + retryDelay)
        return false;
    auto fail = [this] {
        if (!m_failureLogged)
            kit::Log::format("No sound: %s", SDL_GetError());
        m_failureLogged = true;
        m_failedAt = now();
        return false;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return fail();
    // Short buffers: a click must follow the tap at once.
    if (m_mixer->openAudio(frequency, AUDIO_S16SYS, 2, 512) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail();
    }
    m_mixer->allocateChannels(channels);
    int rate = 0, outputChannels = 0;
    Uint16 format = 0;
    m_mixer->querySpec(&rate, &format, &outputChannels);
    // Effects are converted to the device's format when they load; another
    // format (another device) needs them loaded again.
    if (rate != m_frequency || format != m_format || outputChannels != m_outputChannels)
        freeChunks();
    m_frequency = rate;
    m_format = format;
    m_outputChannels = outputChannels;
    m_open = true;
    m_failureLogged = false;
    m_failedAt = never;
    return true;
}

void SdlAudio::close()
{
    m_mixer->haltChannel(-1);
    m_mixer->closeAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_open = false;
}

void SdlAudio::freeChunks()
{
    if (!m_mixer)
        return;
    for (auto& entry : m_chunks)
        m_mixer->freeChunk(entry.second);
    m_chunks.clear();
}

Mix_Chunk* SdlAudio::chunk(const std::string& path)
{
    auto found = m_chunks.find(path);
    if (found != m_chunks.end())
        return found->second;
    Mix_Chunk* loaded = m_mixer->loadWAV(path.c_str());
    if (!loaded) {
        // Not remembered: the file may be there at the next play.
        if (m_reported.insert(path).second)
            kit::Log::format("Sound %s could not be loaded: %s", path.c_str(), SDL_GetError());
        return nullptr;
    }
    m_reported.erase(path);
    m_chunks.emplace(path, loaded);
    return loaded;
}

void SdlAudio::play(const std::string& path)
{
    if (!open())
        return;
    double start = now();
    m_played = true;
    m_lastPlay = start;
    m_busyUntil = std::max(m_busyUntil, start);
    Mix_Chunk* sound = chunk(path);
    if (!sound)
        return;
    // -1 when every channel is busy: the effect is skipped, as a phone
    // drops sounds beyond its limit.
    if (m_mixer->playChannel(-1, sound, 0) < 0)
        return;
    int bytesPerSecond = m_frequency * m_outputChannels * static_cast<int>(SDL_AUDIO_BITSIZE(m_format) / 8);
    if (bytesPerSecond > 0)
        m_busyUntil = std::max(m_busyUntil, start + static_cast<double>(sound->alen) / bytesPerSecond);
}

void SdlAudio::prepare()
{
    double time = now();
    if (m_played && time - m_lastPlay > warmWindow)
        return;
    if (open())
        m_busyUntil = std::max(m_busyUntil, time);
}

double SdlAudio::nextCheck() const
{
    if (!m_open)
        return std::numeric_limits<double>::infinity();
    return m_busyUntil + m_linger;
}

void SdlAudio::closeIfIdle()
{
    if (!m_open || now() < nextCheck())
        return;
    // An effect can outlast its length by the device's buffers: look again
    // shortly rather than cut it off.
    if (playing() > 0) {
        m_busyUntil = now() - m_linger + 0.1;
        return;
    }
    close();
}

int SdlAudio::playing() const { return m_open ? m_mixer->channelsPlaying(-1) : 0; }

}
