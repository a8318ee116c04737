#include "SdlAudio.h"

#include "kit/Clock.h"
#include "kit/Log.h"

#include <SDL.h>
#include <algorithm>
#include <cstring>

namespace backend {

SdlAudio::SdlAudio(const kit::Clock& clock, double linger)
    : m_clock(clock)
    , m_linger(linger)
{
}

SdlAudio::~SdlAudio()
{
    if (isOpen())
        close();
}

double SdlAudio::now() const { return m_clock.now(); }

bool SdlAudio::open()
{
    if (isOpen())
        return true;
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
    SDL_AudioSpec wanted {};
    wanted.freq = frequency;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    // Short buffers: a click must follow the tap at once.
    wanted.samples = 512;
    wanted.callback = &SdlAudio::fill;
    wanted.userdata = this;
    m_voiceCount = 0;
    m_device = SDL_OpenAudioDevice(
        nullptr, 0, &wanted, &m_spec, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (m_device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail();
    }
    // Effects were converted to the format of the device they were played on.
    if (m_spec.format != m_soundsFormat || m_spec.freq != m_soundsFrequency || m_spec.channels != m_soundsChannels) {
        m_sounds.clear();
        m_soundsFormat = m_spec.format;
        m_soundsFrequency = m_spec.freq;
        m_soundsChannels = m_spec.channels;
    }
    SDL_PauseAudioDevice(m_device, 0);
    m_failureLogged = false;
    m_failedAt = never;
    return true;
}

void SdlAudio::close()
{
    // Waits for the audio thread to end: nothing plays the voices after this.
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
    m_voiceCount = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const std::vector<uint8_t>* SdlAudio::samples(const std::string& path)
{
    auto found = m_sounds.find(path);
    if (found != m_sounds.end())
        return &found->second;
    SDL_AudioSpec spec {};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &spec, &data, &length)) {
        // Not remembered: the file may be there at the next play.
        if (m_reported.insert(path).second)
            kit::Log::format("Sound %s could not be loaded: %s", path.c_str(), SDL_GetError());
        return nullptr;
    }
    SDL_AudioCVT conversion;
    int built = SDL_BuildAudioCVT(
        &conversion, spec.format, spec.channels, spec.freq, m_spec.format, m_spec.channels, m_spec.freq);
    std::vector<uint8_t> converted;
    if (built >= 0) {
        converted.resize(static_cast<size_t>(length) * std::max(1, conversion.len_mult));
        std::memcpy(converted.data(), data, length);
        conversion.buf = converted.data();
        conversion.len = static_cast<int>(length);
        if (built == 0 || SDL_ConvertAudio(&conversion) == 0)
            converted.resize(built == 0 ? length : static_cast<size_t>(conversion.len_cvt));
        else
            built = -1;
    }
    SDL_FreeWAV(data);
    if (built < 0) {
        if (m_reported.insert(path).second)
            kit::Log::format("Sound %s could not be converted for the device: %s", path.c_str(), SDL_GetError());
        return nullptr;
    }
    m_reported.erase(path);
    return &m_sounds.emplace(path, std::move(converted)).first->second;
}

void SdlAudio::play(const std::string& path)
{
    if (!open())
        return;
    double start = now();
    m_played = true;
    m_lastPlay = start;
    m_busyUntil = std::max(m_busyUntil, start);
    const std::vector<uint8_t>* sound = samples(path);
    if (!sound || sound->empty())
        return;
    SDL_LockAudioDevice(m_device);
    // Every channel busy: the effect is skipped, as a phone drops sounds
    // beyond its limit.
    bool started = m_voiceCount < channels;
    if (started)
        m_voices[static_cast<size_t>(m_voiceCount++)] = { sound, 0 };
    SDL_UnlockAudioDevice(m_device);
    int bytesPerSecond = m_spec.freq * m_spec.channels * static_cast<int>(SDL_AUDIO_BITSIZE(m_spec.format) / 8);
    if (started && bytesPerSecond > 0)
        m_busyUntil = std::max(m_busyUntil, start + static_cast<double>(sound->size()) / bytesPerSecond);
}

void SdlAudio::prepare()
{
    double time = now();
    if (m_played && time - m_lastPlay > warmWindow)
        return;
    if (open())
        m_busyUntil = std::max(m_busyUntil, time);
}

void SdlAudio::animationFrameShown() { m_lastAnimationFrame = now(); }

double SdlAudio::nextCheck() const
{
    if (!isOpen())
        return std::numeric_limits<double>::infinity();
    return std::max(m_busyUntil + m_linger, m_lastAnimationFrame + stillness);
}

void SdlAudio::closeIfIdle()
{
    if (!isOpen() || now() < nextCheck())
        return;
    // An effect can outlast its length by the device's buffers: look again
    // shortly rather than cut it off.
    if (playing() > 0) {
        m_busyUntil = now() - m_linger + 0.1;
        return;
    }
    close();
}

int SdlAudio::playing() const
{
    if (!isOpen())
        return 0;
    SDL_LockAudioDevice(m_device);
    int count = m_voiceCount;
    SDL_UnlockAudioDevice(m_device);
    return count;
}

int SdlAudio::mix(uint8_t* stream, int length, SDL_AudioFormat format, uint8_t silence, Voice* voices, int count)
{
    std::memset(stream, silence, static_cast<size_t>(length));
    int left = 0;
    for (int i = 0; i < count; ++i) {
        Voice voice = voices[i];
        size_t remaining = voice.samples->size() - voice.position;
        auto n = static_cast<Uint32>(std::min(remaining, static_cast<size_t>(length)));
        SDL_MixAudioFormat(stream, voice.samples->data() + voice.position, format, n, SDL_MIX_MAXVOLUME);
        voice.position += n;
        // In the order they started, so that the next buffer mixes them alike.
        if (voice.position < voice.samples->size())
            voices[left++] = voice;
    }
    return left;
}

void SDLCALL SdlAudio::fill(void* self, Uint8* stream, int length)
{
    // Called on the audio thread with the device locked.
    auto* audio = static_cast<SdlAudio*>(self);
    audio->m_voiceCount
        = mix(stream, length, audio->m_spec.format, audio->m_spec.silence, audio->m_voices.data(), audio->m_voiceCount);
}

}
