/*
 * Makes an OpenGL ES 2.0 context on a pbuffer through plain EGL calls and takes it down again.
 * create() walks a fixed chain: display, initialisation, ES API, config, context, pbuffer, make
 * current. The handles it gathers are what resize() and the destructor work on later: display,
 * config and context stay the same while the pbuffer may be swapped. Being current belongs to a
 * thread in EGL, so these calls act for the thread they are made on.
 */
#include "engine/host/EglOffscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <cstring>

namespace engine {

namespace {

// Reading eglGetError() also resets it, so this has to be called once, straight after the call
// that failed.
std::string eglWhy(const char* what) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, unsigned(eglGetError()));
    return buf;
}

// Matches whole words of a space-separated list: a hit counts when it starts the list or follows a
// space, and ends at a space or the terminator. "EGL_foo" is therefore not found in "EGL_foo_bar".
bool hasExtension(const char* list, const char* name) {
    // eglQueryString gives null for EGL_NO_DISPLAY where client extensions are not supported; that
    // counts as not having the extension.
    if (!list) return false;
    const size_t n = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)); p += n)
        if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

EGLDisplay surfacelessDisplay() {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay) {
            EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            if (d != EGL_NO_DISPLAY) return d;
        }
    }
    return eglGetDisplay(EGL_DEFAULT_DISPLAY);  // EGL_PLATFORM=surfaceless picks it too
}

}  // namespace

std::unique_ptr<EglOffscreen> EglOffscreen::create(int widthPixels, int heightPixels, std::string& error) {
    if (widthPixels <= 0 || heightPixels <= 0) {
        error = "bad pbuffer size";
        return nullptr;
    }
    // Handles go into out as soon as they exist, so an early return lets the destructor undo the
    // part already made. error is filled before that, while the EGL error still belongs to the
    // failed call.
    std::unique_ptr<EglOffscreen> out(new EglOffscreen());
    EGLDisplay display = surfacelessDisplay();
    if (display == EGL_NO_DISPLAY) {
        error = eglWhy("eglGetDisplay");
        return nullptr;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        error = eglWhy("eglInitialize");
        return nullptr;
    }
    out->display_ = display;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        error = eglWhy("eglBindAPI");
        return nullptr;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
        error = count < 1 ? "no RGBA8 pbuffer config for OpenGL ES 2.0" : eglWhy("eglChooseConfig");
        return nullptr;
    }
    out->config_ = config;
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        error = eglWhy("eglCreateContext");
        return nullptr;
    }
    out->context_ = context;
    const EGLint surfaceAttributes[] = {EGL_WIDTH, widthPixels, EGL_HEIGHT, heightPixels, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) {
        error = eglWhy("eglCreatePbufferSurface");
        return nullptr;
    }
    out->surface_ = surface;
    out->width_ = widthPixels;
    out->height_ = heightPixels;
    if (!out->makeCurrent()) {
        error = eglWhy("eglMakeCurrent");
        return nullptr;
    }
    return out;
}

EglOffscreen::~EglOffscreen() {
    if (!display_) return;
    // EGL puts off destroying a context or surface that is current, so ours is let go first.
    // Another context current on this thread is left alone.
    if (eglGetCurrentContext() == context_) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) eglDestroySurface(display_, surface_);
    if (context_) eglDestroyContext(display_, context_);
    // The display stays initialised: other contexts of this process share it.
}

bool EglOffscreen::makeCurrent() { return eglMakeCurrent(display_, surface_, surface_, context_) == EGL_TRUE; }

bool EglOffscreen::resize(int widthPixels, int heightPixels) {
    if (widthPixels <= 0 || heightPixels <= 0) return false;
    const EGLint attributes[] = {EGL_WIDTH, widthPixels, EGL_HEIGHT, heightPixels, EGL_NONE};
    // The new pbuffer is made and made current before the old one goes, so either failure leaves
    // surface_, width_ and height_ as they were.
    EGLSurface surface = eglCreatePbufferSurface(display_, config_, attributes);
    if (surface == EGL_NO_SURFACE) return false;
    if (eglMakeCurrent(display_, surface, surface, context_) != EGL_TRUE) {
        eglDestroySurface(display_, surface);
        return false;
    }
    eglDestroySurface(display_, surface_);
    surface_ = surface;
    width_ = widthPixels;
    height_ = heightPixels;
    return true;
}

void EglOffscreen::releaseCurrent() { eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT); }

}  // namespace engine
