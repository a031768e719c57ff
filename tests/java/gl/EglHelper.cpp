// Test-only natives of hiddentest.Egl (libeglhelper.so): an OpenGL ES 2.0
// context on Mesa's surfaceless EGL platform with a pbuffer surface, made
// current on the calling thread, as an Android GLSurfaceView makes one current
// on its GL thread before calling the renderer's natives. Also reads back what
// was drawn and reports GL errors, for the Java driver's checks.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <jni.h>

#include <cstdio>
#include <vector>

namespace {

EGLDisplay g_display = EGL_NO_DISPLAY;
EGLContext g_context = EGL_NO_CONTEXT;
EGLSurface g_surface = EGL_NO_SURFACE;
int g_width = 0, g_height = 0;

void fail(const char* what) { std::fprintf(stderr, "egl helper: %s failed (0x%x)\n", what, unsigned(eglGetError())); }

EGLDisplay surfacelessDisplay() {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

}  // namespace

extern "C" {

// A new context and w x h pbuffer, current on this thread. False (and a line
// on stderr) when Mesa cannot make one.
JNIEXPORT jboolean JNICALL Java_hiddentest_Egl_makeCurrent(JNIEnv*, jclass, jint w, jint h) {
    if (g_display == EGL_NO_DISPLAY) {
        g_display = surfacelessDisplay();
        if (g_display == EGL_NO_DISPLAY) return fail("eglGetPlatformDisplayEXT(surfaceless)"), JNI_FALSE;
        if (!eglInitialize(g_display, nullptr, nullptr)) return fail("eglInitialize"), JNI_FALSE;
    }
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(g_display, configAttributes, &config, 1, &count) || count < 1)
        return fail("eglChooseConfig"), JNI_FALSE;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail("eglBindAPI"), JNI_FALSE;
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    g_context = eglCreateContext(g_display, config, EGL_NO_CONTEXT, contextAttributes);
    if (g_context == EGL_NO_CONTEXT) return fail("eglCreateContext"), JNI_FALSE;
    const EGLint surfaceAttributes[] = {EGL_WIDTH, w, EGL_HEIGHT, h, EGL_NONE};
    g_surface = eglCreatePbufferSurface(g_display, config, surfaceAttributes);
    if (g_surface == EGL_NO_SURFACE) return fail("eglCreatePbufferSurface"), JNI_FALSE;
    if (!eglMakeCurrent(g_display, g_surface, g_surface, g_context)) return fail("eglMakeCurrent"), JNI_FALSE;
    g_width = w;
    g_height = h;
    return JNI_TRUE;
}

// The context and its surface are gone, as when Android destroys the surface:
// every GL object made in it dies with it.
JNIEXPORT void JNICALL Java_hiddentest_Egl_destroy(JNIEnv*, jclass) {
    if (g_display == EGL_NO_DISPLAY) return;
    eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (g_surface != EGL_NO_SURFACE) eglDestroySurface(g_display, g_surface);
    if (g_context != EGL_NO_CONTEXT) eglDestroyContext(g_display, g_context);
    g_surface = EGL_NO_SURFACE;
    g_context = EGL_NO_CONTEXT;
}

// An identity of the current context (0 for none).
JNIEXPORT jlong JNICALL Java_hiddentest_Egl_currentContext(JNIEnv*, jclass) {
    return jlong(reinterpret_cast<intptr_t>(eglGetCurrentContext()));
}

// Every GL error pending in the current context (glGetError until none), as
// one value each; empty when the last frame left none behind.
JNIEXPORT jintArray JNICALL Java_hiddentest_Egl_glErrors(JNIEnv* env, jclass) {
    std::vector<jint> errors;
    if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
        for (GLenum e = glGetError(); e != GL_NO_ERROR && errors.size() < 16; e = glGetError()) errors.push_back(jint(e));
    }
    jintArray out = env->NewIntArray(jsize(errors.size()));
    if (out && !errors.empty()) env->SetIntArrayRegion(out, 0, jsize(errors.size()), errors.data());
    return out;
}

// The surface as last drawn (framebuffer 0), RGBA bytes, rows top to bottom.
JNIEXPORT jbyteArray JNICALL Java_hiddentest_Egl_readPixels(JNIEnv* env, jclass) {
    if (eglGetCurrentContext() == EGL_NO_CONTEXT || g_width <= 0 || g_height <= 0) return nullptr;
    const size_t row = size_t(g_width) * 4;
    std::vector<unsigned char> pixels(row * size_t(g_height));
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, g_width, g_height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(bound));
    jbyteArray out = env->NewByteArray(jsize(pixels.size()));
    if (!out) return nullptr;
    // GL's rows run bottom to top.
    for (int y = 0; y < g_height; ++y) {
        env->SetByteArrayRegion(out, jsize(size_t(y) * row), jsize(row),
                                reinterpret_cast<const jbyte*>(pixels.data() + size_t(g_height - 1 - y) * row));
    }
    return out;
}

}  // extern "C"
