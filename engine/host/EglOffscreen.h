// An OpenGL ES 2.0 context with a pbuffer of its own on Mesa's surfaceless
// EGL platform: no display and no GPU needed. The headless host's GL renderer
// and the tests draw into it. Not part of the device library: on a phone the
// Java side makes the context.
#pragma once

#include <memory>
#include <string>

namespace engine {

class EglOffscreen {
public:
    // A context current on this thread with a widthPixels x heightPixels
    // pbuffer as its surface. nullptr, with why in error, when EGL cannot
    // make one.
    static std::unique_ptr<EglOffscreen> create(int widthPixels, int heightPixels, std::string& error);
    ~EglOffscreen();  // destroys the context (current or not)
    EglOffscreen(const EglOffscreen&) = delete;
    EglOffscreen& operator=(const EglOffscreen&) = delete;

    bool makeCurrent();
    // A new pbuffer of widthPixels x heightPixels in place of the old one,
    // current with the same context (a surface made anew at another size,
    // the context kept). False, with the old surface kept, when EGL cannot.
    bool resize(int widthPixels, int heightPixels);
    void releaseCurrent();  // no context current on this thread
    int width() const { return width_; }
    int height() const { return height_; }
    void* context() const { return context_; }

private:
    EglOffscreen() = default;
    void* display_ = nullptr;
    void* config_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    int width_ = 0, height_ = 0;
};

}  // namespace engine
