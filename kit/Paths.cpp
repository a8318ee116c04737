#include "Paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace kit::Paths {

namespace {
std::string& documentsOverride()
{
    static std::string path;
    return path;
}
std::string& resourcesOverride()
{
    static std::string path;
    return path;
}
}

std::string documentsDirectory()
{
    if (!documentsOverride().empty())
        return documentsOverride();
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::string(xdg) + "/Quillix";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/Quillix";
}

std::string resourceDirectory()
{
    if (!resourcesOverride().empty())
        return resourcesOverride();
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "resources";
    return (exe.parent_path() / "resources").string();
}

void setDocumentsDirectory(const std::string& path) { documentsOverride() = path; }

void setResourceDirectory(const std::string& path) { resourcesOverride() = path; }

bool ensureDirectory(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}

}
