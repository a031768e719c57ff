// printf-style formatting into a std::string.
#pragma once

#include <cstdarg>
#include <string>

namespace engine {

std::string formatV(const char* format, va_list args);
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The shortest text that reads back as the same number ("0.016666668" for
// 1/60.f, "0.91" for 0.91f).
std::string shortestText(float value);
std::string shortestText(double value);

}  // namespace engine
