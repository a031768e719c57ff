// LD_PRELOAD shim: a GPU with small limits, as many phones have.
// GL_MAX_TEXTURE_SIZE and GL_MAX_RENDERBUFFER_SIZE read at most
// SHIM_MAX_TEXTURE_SIZE (2048 by default), and a texture larger than that is
// refused with GL_INVALID_VALUE, as the GPU would; GL_MAX_VIEWPORT_DIMS reads
// at most SHIM_MAX_VIEWPORT when it is set (phones' viewports take their
// screens, often beyond their textures). SHIM_UNRENDERABLE
// lists render target formats a framebuffer refuses (GL_FRAMEBUFFER_UNSUPPORTED):
// "rgba8", "rgba4", "rgb5a1", or "all".
#include <GLES2/gl2.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// The library's own function: the next definition after ours, or, where the
// library is not among those loaded at start (a JVM loads it late, with the
// program's libraries), from the library itself.
template <typename F>
F next(const char* name) {
    void* f = dlsym(RTLD_NEXT, name);
    if (!f) f = dlsym(dlopen("libGLESv2.so.2", RTLD_NOW | RTLD_GLOBAL), name);
    return reinterpret_cast<F>(f);
}

GLint limit() {
    static const GLint most = [] {
        const char* v = std::getenv("SHIM_MAX_TEXTURE_SIZE");
        const long n = v ? std::strtol(v, nullptr, 10) : 0;
        return n > 0 ? GLint(n) : GLint(2048);
    }();
    return most;
}

bool refused(GLenum type) {
    const char* v = std::getenv("SHIM_UNRENDERABLE");
    if (!v) return false;
    if (std::strstr(v, "all")) return true;
    if (type == GL_UNSIGNED_BYTE) return std::strstr(v, "rgba8") != nullptr;
    if (type == GL_UNSIGNED_SHORT_4_4_4_4) return std::strstr(v, "rgba4") != nullptr;
    if (type == GL_UNSIGNED_SHORT_5_5_5_1) return std::strstr(v, "rgb5a1") != nullptr;
    return false;
}

GLenum pendingError = GL_NO_ERROR;
GLuint boundTexture = 0, boundFramebuffer = 0;
std::map<GLuint, GLenum> textureTypes;           // texture name: its pixel type
std::map<GLuint, GLuint> attachedTextures;       // framebuffer: its colour texture

}  // namespace

extern "C" {

void glGetIntegerv(GLenum name, GLint* out) {
    static auto real = next<void (*)(GLenum, GLint*)>("glGetIntegerv");
    real(name, out);
    if (name == GL_MAX_TEXTURE_SIZE || name == GL_MAX_RENDERBUFFER_SIZE) out[0] = std::min(out[0], limit());
    if (name == GL_MAX_VIEWPORT_DIMS && std::getenv("SHIM_MAX_VIEWPORT")) {
        const GLint most = GLint(std::strtol(std::getenv("SHIM_MAX_VIEWPORT"), nullptr, 10));
        if (most > 0) out[0] = std::min(out[0], most), out[1] = std::min(out[1], most);
    }
}

GLenum glGetError() {
    static auto real = next<GLenum (*)()>("glGetError");
    if (pendingError != GL_NO_ERROR) {
        const GLenum e = pendingError;
        pendingError = GL_NO_ERROR;
        return e;
    }
    return real();
}

void glBindTexture(GLenum target, GLuint texture) {
    static auto real = next<void (*)(GLenum, GLuint)>("glBindTexture");
    if (target == GL_TEXTURE_2D) boundTexture = texture;
    real(target, texture);
}

void glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei w, GLsizei h, GLint border, GLenum format,
                  GLenum type, const void* pixels) {
    static auto real =
        next<void (*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*)>("glTexImage2D");
    if (w > limit() || h > limit()) {
        if (pendingError == GL_NO_ERROR) pendingError = GL_INVALID_VALUE;
        return;
    }
    textureTypes[boundTexture] = type;
    real(target, level, internal, w, h, border, format, type, pixels);
}

void glBindFramebuffer(GLenum target, GLuint framebuffer) {
    static auto real = next<void (*)(GLenum, GLuint)>("glBindFramebuffer");
    boundFramebuffer = framebuffer;
    real(target, framebuffer);
}

void glFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textarget, GLuint texture, GLint level) {
    static auto real = next<void (*)(GLenum, GLenum, GLenum, GLuint, GLint)>("glFramebufferTexture2D");
    if (attachment == GL_COLOR_ATTACHMENT0) attachedTextures[boundFramebuffer] = texture;
    real(target, attachment, textarget, texture, level);
}

GLenum glCheckFramebufferStatus(GLenum target) {
    static auto real = next<GLenum (*)(GLenum)>("glCheckFramebufferStatus");
    auto at = attachedTextures.find(boundFramebuffer);
    if (boundFramebuffer && at != attachedTextures.end()) {
        auto type = textureTypes.find(at->second);
        if (type != textureTypes.end() && refused(type->second)) return GL_FRAMEBUFFER_UNSUPPORTED;
    }
    return real(target);
}

}  // extern "C"
