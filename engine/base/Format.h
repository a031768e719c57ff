// printf-style formatting into a std::string.
#pragma once

#include <cstdarg>
#include <string>

namespace engine {

std::string formatV(const char* format, va_list args);
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine
