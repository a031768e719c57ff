/*
 * Builds the kit's string objects from formatted or plain text, and accepts a null pointer
 * wherever text is passed in.
 */
#include "LumoString.h"
#include "engine/base/Format.h"
#include "engine/base/String.h"

using namespace engine;

LumoString* LumoString::stringWithFormat(const char* format, ...) {
    auto* object = new LumoString();
    if (format) {
        va_list args;
        va_start(args, format);
        std::string text = formatV(format, args);
        va_end(args);
        // The cut counts bytes, not characters, so a multi-byte UTF-8 character lying across the
        // limit is split.
        if (text.size() > String::kMaxFormatLength) text.resize(String::kMaxFormatLength);
        object->setText(text);
    }
    object->autorelease();
    return object;
}

LumoString* LumoString::string(const char* text) {
    auto* object = new LumoString();  // the caller's reference
    if (text) object->setText(text);
    return object;
}

const char* LumoString::fetchstring() const { return c_str(); }

void LumoString::applystring(const char* text) { setText(text ? text : ""); }
