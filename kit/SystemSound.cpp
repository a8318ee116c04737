#include "SystemSound.h"

#include "Platform.h"
#include "RunLoop.h"

namespace kit::SystemSound {

void playFile(const std::string& path)
{
    if (Platform* platform = RunLoop::main().platform())
        platform->playSound(path);
}

void prepare()
{
    if (Platform* platform = RunLoop::main().platform())
        platform->prepareSound();
}

void vibrate()
{
    if (Platform* platform = RunLoop::main().platform())
        platform->vibrate();
}

}
