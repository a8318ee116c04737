#include "AppClasses.h"
#include "backend/sdl/SdlPlatform.h"
#include "kit/Application.h"

// The program's entry: the desktop window stands for the phone's screen, and
// the application loop takes the delegate from the main window's description.
int main(int argc, char** argv)
{
    // The application object first: it sets the process up before the
    // platform starts threads of its own (the font cache may be written).
    kit::Application::shared();
    registerAppClasses();
    // Without a display there is nothing to run; create() has said why.
    auto platform = backend::SdlPlatform::create();
    if (!platform)
        return 1;
    return kit::applicationMain(argc, argv, *platform);
}
