#pragma once

#include <string>

class ApplicationStorage;

// Plays one named effect ("click", "correct", ...) from the resource folder,
// only while sound is on. Made, played and dropped at each call site.
class Sound {
public:
    Sound();
    ApplicationStorage* applicationStorage() const { return m_applicationStorage; }
    void setApplicationStorage(ApplicationStorage* storage) { m_applicationStorage = storage; }
    void play(const std::string& name);

private:
    ApplicationStorage* m_applicationStorage { nullptr };
};
