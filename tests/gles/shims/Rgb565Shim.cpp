// LD_PRELOAD shim: the surface has 5, 6 and 5 bits of red, green and blue and
// no alpha, as the RGB565 window surfaces of many phones. A config asked for
// with eight bits a channel is chosen with those sizes instead.
#include <EGL/egl.h>
#include <dlfcn.h>

#include <algorithm>
#include <vector>

extern "C" EGLBoolean eglChooseConfig(EGLDisplay dpy, const EGLint* attributes, EGLConfig* configs, EGLint size,
                                      EGLint* count) {
    void* f = dlsym(RTLD_NEXT, "eglChooseConfig");
    if (!f) f = dlsym(dlopen("libEGL.so.1", RTLD_NOW | RTLD_GLOBAL), "eglChooseConfig");  // loaded late (a JVM)
    static auto real = reinterpret_cast<EGLBoolean (*)(EGLDisplay, const EGLint*, EGLConfig*, EGLint, EGLint*)>(f);
    std::vector<EGLint> asked;
    for (const EGLint* a = attributes; a && *a != EGL_NONE; a += 2) {
        EGLint value = a[1];
        if (a[0] == EGL_RED_SIZE || a[0] == EGL_BLUE_SIZE) value = 5;
        if (a[0] == EGL_GREEN_SIZE) value = 6;
        if (a[0] == EGL_ALPHA_SIZE) value = 0;
        asked.push_back(a[0]);
        asked.push_back(value);
    }
    asked.push_back(EGL_NONE);
    // EGL sorts deeper configs first: the 565 ones are picked out.
    EGLint all = 0;
    if (!real(dpy, asked.data(), nullptr, 0, &all) || all <= 0) return real(dpy, asked.data(), configs, size, count);
    std::vector<EGLConfig> found(static_cast<size_t>(all));
    if (!real(dpy, asked.data(), found.data(), all, &all)) return EGL_FALSE;
    EGLint n = 0;
    for (EGLint i = 0; i < all; ++i) {
        EGLint r = 0, g = 0, b = 0, a = 0;
        eglGetConfigAttrib(dpy, found[size_t(i)], EGL_RED_SIZE, &r);
        eglGetConfigAttrib(dpy, found[size_t(i)], EGL_GREEN_SIZE, &g);
        eglGetConfigAttrib(dpy, found[size_t(i)], EGL_BLUE_SIZE, &b);
        eglGetConfigAttrib(dpy, found[size_t(i)], EGL_ALPHA_SIZE, &a);
        if (r != 5 || g != 6 || b != 5 || a != 0) continue;
        if (configs && n < size) configs[n] = found[size_t(i)];
        ++n;
    }
    if (count) *count = configs ? std::min(n, size) : n;
    return EGL_TRUE;
}
