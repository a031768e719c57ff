// Small helpers shared by the kit's sources (not part of the kit's interface).
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "engine/base/Base.h"

namespace lumo_detail {

inline constexpr const char* kTag = "LumoKit";

// A C string from outside (screens, Java) as std::string; null gives "" and
// one log line naming the operation.
inline std::string text(const char* s, const char* operation) {
    if (s) return std::string(s);
    engine::Log::write(engine::LogPriority::Warn, kTag, "%s: null file name, using \"\"", operation);
    return std::string();
}

// Float to int truncated toward zero; NaN and values out of int range give 0.
inline int truncToInt(float v) {
    if (!(v > -2147483648.0f && v < 2147483648.0f)) return 0;
    return static_cast<int>(v);
}

// The low eight bits of the truncated value (opacity and colour bytes).
inline uint8_t lowByte(float v) { return static_cast<uint8_t>(static_cast<unsigned>(truncToInt(v)) & 0xffu); }
inline uint8_t lowByte(int v) { return static_cast<uint8_t>(static_cast<unsigned>(v) & 0xffu); }

}  // namespace lumo_detail
