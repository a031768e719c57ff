// Small helpers shared by the kit's sources (not part of the kit's interface).
#pragma once

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/base/Log.h"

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

// The kit's list calls (a sequence of actions, the items of a menu, the
// objects of an array) take first and the rest as arguments, checked to be
// T* when compiled. A null ends the list, so calls written with the closing
// null of a C list read the same; a null first gives an empty list.
template <class T, class... More>
std::vector<T*> upToNull(T* first, More... more) {
    static_assert((std::is_convertible_v<More, T*> && ...), "every element of the list must be of the list's kind");
    std::vector<T*> out;
    bool open = true;
    auto take = [&](T* element) {
        open = open && element != nullptr;
        if (open) out.push_back(element);
    };
    take(first);
    (take(more), ...);
    return out;
}

// The same from a C list (va_list) that ends with a null.
template <class T>
std::vector<T*> upToNull(T* first, va_list rest) {
    std::vector<T*> out;
    if (!first) return out;
    out.push_back(first);
    while (T* element = va_arg(rest, T*)) out.push_back(element);
    return out;
}

}  // namespace lumo_detail
