// printf-style formatting into std::string.
#include <charconv>
#include <cstdio>

#include "engine/base/Format.h"

namespace engine {

// Runs vsnprintf twice, first to measure and then to write. Each pass uses its own va_copy because
// a pass consumes the list it reads. A null format, a formatting error and an empty result all
// give "".
std::string formatV(const char* format, va_list args) {
    if (!format) return {};
    va_list probe;
    va_copy(probe, args);
    const int length = std::vsnprintf(nullptr, 0, format, probe);
    va_end(probe);
    if (length <= 0) return {};
    // One extra char holds the terminator vsnprintf writes; the resize below drops it.
    std::string out(size_t(length) + 1, '\0');
    va_list copy;
    va_copy(copy, args);
    std::vsnprintf(out.data(), out.size(), format, copy);
    va_end(copy);
    out.resize(size_t(length));
    return out;
}

std::string format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = formatV(format, args);
    va_end(args);
    return out;
}

std::string shortestText(float value) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

// Kept apart from the float overload: 0.91f widened to double would print as 0.9100000262260437.
std::string shortestText(double value) {
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

}  // namespace engine
