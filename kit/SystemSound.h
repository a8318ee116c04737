#pragma once

#include <string>

namespace kit {

// Short sound effects and the vibration, through the platform. Playing
// returns at once; effects may overlap. A missing file plays nothing.
namespace SystemSound {
void playFile(const std::string& path);
// An effect is likely to follow soon (a press): the platform may get its
// sound device ready.
void prepare();
void vibrate();
}

}
