#pragma once

#include <string>

namespace kit {

namespace Paths {
// The program's data folder: $XDG_DATA_HOME/Quillix, by default
// ~/.local/share/Quillix. Not created here; writers create it on first write.
std::string documentsDirectory();
// The resource folder: "resources" next to the running program.
std::string resourceDirectory();
// Tests point these elsewhere; an empty string restores the default.
void setDocumentsDirectory(const std::string& path);
void setResourceDirectory(const std::string& path);
// Creates the folder and its missing parents, each 0700; false when it
// cannot.
bool ensureDirectory(const std::string& path);
}

}
