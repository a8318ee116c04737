#pragma once

#include "backend/headless/Harness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A throw-away resource folder for one test: interface descriptions and
// other files written by the test, removed at the end.
class TemporaryResources {
public:
    TemporaryResources()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillix-resources-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TemporaryResources()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    TemporaryResources(const TemporaryResources&) = delete;
    TemporaryResources& operator=(const TemporaryResources&) = delete;

    const std::string& path() const { return m_path; }

    void write(const std::string& relative, const std::string& contents) const
    {
        std::filesystem::path file = std::filesystem::path(m_path) / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << contents;
    }
    void writeInterface(const std::string& name, const std::string& json) const
    {
        write("interface/" + name + ".json", json);
    }

private:
    std::string m_path;
};

// Harness options that read resources from `path`.
inline backend::Harness::Options resourcesAt(const std::string& path)
{
    backend::Harness::Options options;
    options.resourceDirectory = path;
    return options;
}
