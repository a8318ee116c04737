#include "Log.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <vector>

namespace kit::Log {

namespace {
std::string& programName()
{
    static std::string name = "Quillix";
    return name;
}
std::function<void(const std::string&)>& sink()
{
    static std::function<void(const std::string&)> s;
    return s;
}
}

void setProgramName(const std::string& name) { programName() = name; }

void setSink(std::function<void(const std::string&)> s) { sink() = std::move(s); }

void write(const std::string& message)
{
    if (sink()) {
        sink()(message);
        return;
    }
    auto now = std::chrono::system_clock::now();
    auto seconds = std::chrono::system_clock::to_time_t(now);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm local {};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    std::fprintf(stderr, "%s.%03d %s[%d] %s\n", stamp, static_cast<int>(millis), programName().c_str(),
        static_cast<int>(getpid()), message.c_str());
}

void format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        std::vector<char> buffer(static_cast<size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), fmt, args);
        text.assign(buffer.data(), static_cast<size_t>(length));
    }
    va_end(args);
    write(text);
}

}
