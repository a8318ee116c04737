#include "Screen.h"

#include "Platform.h"
#include "RunLoop.h"

namespace kit::Screen {

Rect bounds()
{
    Size size { 320, 480 };
    if (Platform* platform = RunLoop::main().platform())
        size = platform->screenSize();
    return { 0, 0, size.width, size.height };
}

float scale()
{
    if (Platform* platform = RunLoop::main().platform())
        return platform->scale();
    return 2;
}

}
