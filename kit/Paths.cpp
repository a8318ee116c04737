#include "Paths.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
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
    // Each missing folder on the way is made for the user alone, as the XDG
    // base directories ask; those there already keep their modes.
    std::filesystem::path prefix;
    for (const auto& part : std::filesystem::path(path)) {
        prefix /= part;
        if (part.empty())
            continue;
        struct stat info { };
        if (::stat(prefix.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}
