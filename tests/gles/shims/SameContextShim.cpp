// LD_PRELOAD shim: every EGL context made hands back the same address, as on
// a phone where GLSurfaceView makes the new context on the same thread and
// the allocator returns the freed block. One context lives at a time (the
// last made); the address stands for it in every call that takes or returns
// a context.
#include <EGL/egl.h>
#include <dlfcn.h>

namespace {

char theAddress;  // what every context is, to the program
EGLContext latest = EGL_NO_CONTEXT;

EGLContext fake() { return reinterpret_cast<EGLContext>(&theAddress); }
EGLContext realOf(EGLContext c) { return c == fake() ? latest : c; }

// The library's own function: the next definition after ours, or, where the
// library is not among those loaded at start (a JVM loads it late, with the
// program's libraries), from the library itself.
template <typename F>
F next(const char* name) {
    void* f = dlsym(RTLD_NEXT, name);
    if (!f) f = dlsym(dlopen("libEGL.so.1", RTLD_NOW | RTLD_GLOBAL), name);
    return reinterpret_cast<F>(f);
}

}  // namespace

extern "C" {

EGLContext eglCreateContext(EGLDisplay dpy, EGLConfig config, EGLContext share, const EGLint* attributes) {
    static auto real = next<EGLContext (*)(EGLDisplay, EGLConfig, EGLContext, const EGLint*)>("eglCreateContext");
    EGLContext made = real(dpy, config, realOf(share), attributes);
    if (made == EGL_NO_CONTEXT) return made;
    latest = made;
    return fake();
}

EGLBoolean eglDestroyContext(EGLDisplay dpy, EGLContext context) {
    static auto real = next<EGLBoolean (*)(EGLDisplay, EGLContext)>("eglDestroyContext");
    const EGLContext r = realOf(context);
    if (r == latest) latest = EGL_NO_CONTEXT;
    return real(dpy, r);
}

EGLBoolean eglMakeCurrent(EGLDisplay dpy, EGLSurface draw, EGLSurface read, EGLContext context) {
    static auto real = next<EGLBoolean (*)(EGLDisplay, EGLSurface, EGLSurface, EGLContext)>("eglMakeCurrent");
    return real(dpy, draw, read, realOf(context));
}

EGLContext eglGetCurrentContext() {
    static auto real = next<EGLContext (*)()>("eglGetCurrentContext");
    const EGLContext now = real();
    return now != EGL_NO_CONTEXT && now == latest ? fake() : now;
}

EGLBoolean eglQueryContext(EGLDisplay dpy, EGLContext context, EGLint attribute, EGLint* value) {
    static auto real = next<EGLBoolean (*)(EGLDisplay, EGLContext, EGLint, EGLint*)>("eglQueryContext");
    return real(dpy, realOf(context), attribute, value);
}

}  // extern "C"
