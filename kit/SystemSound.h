#pragma once

#include <string>

namespace kit {

// Short sound effects and the vibration, through the platform. Playing
// returns at once; effects may overlap. A missing file plays nothing.
namespace SystemSound {
void playFile(const std::string& path);
void vibrate();
}

}
