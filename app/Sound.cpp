#include "Sound.h"

#include "ApplicationStorage.h"
#include "kit/Paths.h"
#include "kit/SystemSound.h"

Sound::Sound()
    : m_applicationStorage(ApplicationStorage::sharedStorage())
{
}

void Sound::play(const std::string& name)
{
    // The switch is read on every play, so a toggle is heard (or not) at once.
    if (!m_applicationStorage || !m_applicationStorage->gameSettings()->soundOn())
        return;
    // Effects live in the resource folder's "sounds" subfolder. Nothing is
    // cached: every play looks the file up again, and a missing file plays
    // nothing (the platform's call returns quietly).
    std::string file = "/" + name + ".wav";
    std::string path = kit::Paths::resourceDirectory() + "/sounds" + file;
    kit::SystemSound::playFile(path);
}
