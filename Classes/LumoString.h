// String object of the Lumo kit.
#pragma once

#include <cstdarg>

#include "engine/base/String.h"

class LumoString : public engine::String {
public:
    // printf-style text; autoreleased.
    static LumoString* stringWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // A copy of text, holding one reference for the caller (who releases it).
    static LumoString* string(const char* text);

    const char* fetchstring() const;  // valid while the object lives
    void applystring(const char* text);

protected:
    LumoString() = default;
};
