// A text as a Ref object (the kit's strings, notification payloads).
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <utility>

#include "engine/base/Ref.h"

namespace engine {

class String : public Ref {
public:
    static String* create(const std::string& text);  // autoreleased
    // printf-style; text longer than kMaxFormatLength bytes is cut there.
    static String* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static String* createWithFormatV(const char* format, va_list args);
    static constexpr size_t kMaxFormatLength = 1024 * 100;

    explicit String(std::string text = {}) : text_(std::move(text)) {}
    const char* c_str() const { return text_.c_str(); }
    const std::string& text() const { return text_; }
    void setText(const std::string& text) { text_ = text; }

private:
    std::string text_;
};

}  // namespace engine
