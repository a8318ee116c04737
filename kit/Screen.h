#pragma once

#include "Geometry.h"

namespace kit {

// The main screen: 320 x 480 points, scale from the platform (2 in the window).
namespace Screen {
Rect bounds();
float scale();
}

}
