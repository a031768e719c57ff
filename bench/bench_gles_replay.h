// A raw replay of GL calls for bench_gles: while recording, every GL call the
// renderer makes to draw (state, buffers, draws) is kept, with a copy of the
// bytes it sends, and passed on; the recording then replays the same calls
// in the same context, on the same textures, without the engine. That is the
// floor this machine's GL allows for the frame.
//
// The calls are caught by defining them here: the program's own definitions
// come before libGLESv2's, which they reach through dlsym(RTLD_NEXT). Only
// for this one program (include it in one file).
#pragma once

#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace bench::replay {

inline bool recording = false;
inline std::vector<std::function<void()>> calls;

template <typename F>
F real(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Starts a recording from the GL state now, so the replay starts alike.
inline void start() {
    calls.clear();
    const bool blend = glIsEnabled(GL_BLEND), dither = glIsEnabled(GL_DITHER);
    GLint f[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_BLEND_SRC_RGB, &f[0]);
    glGetIntegerv(GL_BLEND_DST_RGB, &f[1]);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &f[2]);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &f[3]);
    calls.push_back([=] {
        if (blend) glEnable(GL_BLEND);
        else glDisable(GL_BLEND);
        if (dither) glEnable(GL_DITHER);
        else glDisable(GL_DITHER);
        glBlendFuncSeparate(GLenum(f[0]), GLenum(f[1]), GLenum(f[2]), GLenum(f[3]));
    });
    recording = true;
}
inline void stop() { recording = false; }
inline void play() {
    for (const auto& c : calls) c();
}

}  // namespace bench::replay

// Each: the real function once, kept when recording, then passed on.
#define BENCH_REPLAY_CALL(name, params, args)                                      \
    extern "C" void name params {                                                  \
        using Fn = void(GL_APIENTRY*) params;                                      \
        static Fn next = bench::replay::real<Fn>(#name);                           \
        if (bench::replay::recording) bench::replay::calls.push_back([=] { next args; }); \
        next args;                                                                 \
    }

BENCH_REPLAY_CALL(glBindBuffer, (GLenum target, GLuint buffer), (target, buffer))
BENCH_REPLAY_CALL(glBindFramebuffer, (GLenum target, GLuint fb), (target, fb))
BENCH_REPLAY_CALL(glBindTexture, (GLenum target, GLuint tex), (target, tex))
BENCH_REPLAY_CALL(glViewport, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
BENCH_REPLAY_CALL(glScissor, (GLint x, GLint y, GLsizei w, GLsizei h), (x, y, w, h))
BENCH_REPLAY_CALL(glEnable, (GLenum cap), (cap))
BENCH_REPLAY_CALL(glDisable, (GLenum cap), (cap))
BENCH_REPLAY_CALL(glUniform4f, (GLint loc, GLfloat a, GLfloat b, GLfloat c, GLfloat d), (loc, a, b, c, d))
BENCH_REPLAY_CALL(glBlendFuncSeparate, (GLenum a, GLenum b, GLenum c, GLenum d), (a, b, c, d))
BENCH_REPLAY_CALL(glTexParameteri, (GLenum target, GLenum pname, GLint value), (target, pname, value))
BENCH_REPLAY_CALL(glVertexAttribPointer,
                  (GLuint index, GLint size, GLenum type, GLboolean norm, GLsizei stride, const void* pointer),
                  (index, size, type, norm, stride, pointer))
BENCH_REPLAY_CALL(glDrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),
                  (mode, count, type, indices))
BENCH_REPLAY_CALL(glClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))
BENCH_REPLAY_CALL(glClear, (GLbitfield mask), (mask))

#undef BENCH_REPLAY_CALL

// Buffer contents are copied: the engine's vertices of that frame.
extern "C" void glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    using Fn = void(GL_APIENTRY*)(GLenum, GLsizeiptr, const void*, GLenum);
    static Fn next = bench::replay::real<Fn>("glBufferData");
    if (bench::replay::recording) {
        auto bytes = std::make_shared<std::vector<uint8_t>>();
        if (data) bytes->assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        bench::replay::calls.push_back([=] { next(target, size, data ? bytes->data() : nullptr, usage); });
    }
    next(target, size, data, usage);
}

extern "C" void glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    using Fn = void(GL_APIENTRY*)(GLenum, GLintptr, GLsizeiptr, const void*);
    static Fn next = bench::replay::real<Fn>("glBufferSubData");
    if (bench::replay::recording) {
        auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<const uint8_t*>(data),
                                                            static_cast<const uint8_t*>(data) + size);
        bench::replay::calls.push_back([=] { next(target, offset, size, bytes->data()); });
    }
    next(target, offset, size, data);
}
