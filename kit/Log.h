#pragma once

#include <functional>
#include <string>

namespace kit {

// Lines like the phone's system log, to standard error:
// "2026-12-16 02:37:47.123 Quillix[1234] message".
namespace Log {
void write(const std::string& message);
// printf-style convenience.
void format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void setProgramName(const std::string& name);
// Tests capture lines (the message alone); an empty sink restores stderr.
void setSink(std::function<void(const std::string&)> sink);
}

}
