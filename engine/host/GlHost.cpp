/*
 * Sets up the GL renderer for two kinds of host and ties what it draws with to its lifetime. The
 * offscreen path makes a pbuffer context, then the renderer on it, and remembers both in
 * process-wide pointers; losing and remaking the surface act on that one renderer. The window path
 * takes its context from SDL and presents by swapping buffers. In both, the context is current
 * before GlesRenderer::create runs, and the caller gets a bare pointer that nothing here deletes.
 */
#include "engine/host/GlHost.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <memory>

#include "engine/base/Log.h"
#include "engine/host/EglOffscreen.h"
#include "engine/render/gles/GlesRenderer.h"
#include "engine/render/image/ImagePictures.h"

namespace engine::host {

namespace {

// What the offscreen renderer draws on, kept with it.
struct Offscreen {
    std::unique_ptr<EglOffscreen> egl;  // none while the surface is lost
    std::unique_ptr<ImagePictures> pictures;
};
// The one of this process (the headless host makes one renderer).
Offscreen* gOffscreen = nullptr;
GlesRenderer* gOffscreenRenderer = nullptr;

}  // namespace

GlesRenderer* makeOffscreenGlRenderer(int widthPixels, int heightPixels, std::string& error) {
    // The last 0 keeps a value the user has set. This must come before EGL is asked for a display.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    auto kept = std::make_shared<Offscreen>();
    kept->egl = EglOffscreen::create(widthPixels, heightPixels, error);
    if (!kept->egl) return nullptr;
    kept->pictures = std::make_unique<ImagePictures>();
    std::unique_ptr<GlesRenderer> gl = GlesRenderer::create(widthPixels, heightPixels, kept->pictures.get());
    if (!gl) {
        error = "the GL renderer cannot start on the pbuffer";
        return nullptr;
    }
    // A bare pointer into kept: the shared_ptr handed to keepAlive is what can hold it valid once
    // this function returns.
    gOffscreen = kept.get();
    gl->keepAlive(kept);
    gOffscreenRenderer = gl.release();
    return gOffscreenRenderer;
}

void loseOffscreenGlSurface(GlesRenderer& renderer) {
    if (&renderer == gOffscreenRenderer && gOffscreen) gOffscreen->egl.reset();
}

bool remakeOffscreenGlSurface(GlesRenderer& renderer, int widthPixels, int heightPixels, std::string& error) {
    if (&renderer != gOffscreenRenderer || !gOffscreen) {
        error = "not the offscreen GL renderer";
        return false;
    }
    Offscreen& o = *gOffscreen;
    // Three cases: with no surface left a new context is made, another size swaps the pbuffer
    // under the same context, and an unchanged size goes straight to surfaceCreated().
    if (!o.egl) {
        o.egl = EglOffscreen::create(widthPixels, heightPixels, error);
        if (!o.egl) return false;
    } else if ((o.egl->width() != widthPixels || o.egl->height() != heightPixels) &&
               !o.egl->resize(widthPixels, heightPixels)) {
        error = "no pbuffer of that size";
        return false;
    }
    renderer.surfaceCreated(widthPixels, heightPixels);
    return true;
}

GlesRenderer* makeWindowGlRenderer(SDL_Window* window, std::string& error) {
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = SDL_GetError();
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(window, context) != 0) {
        error = SDL_GetError();
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    SDL_GL_SetSwapInterval(0);  // the host paces frames itself
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    auto pictures = std::make_unique<ImagePictures>();
    // The renderer is given pictures as a bare pointer, so their ownership is handed to it through
    // keepAlive further down.
    std::unique_ptr<GlesRenderer> gl =
        GlesRenderer::create(w, h, pictures.get(), [] { return static_cast<void*>(SDL_GL_GetCurrentContext()); });
    if (!gl) {
        error = "the GL renderer cannot start on the window's context";
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    gl->setPresent([window] { SDL_GL_SwapWindow(window); });
    const GLubyte* name = glGetString(GL_RENDERER);
    Log::write(LogPriority::Info, "host", "drawing with OpenGL ES 2.0 (%s)",
               name ? reinterpret_cast<const char*>(name) : "unknown");
    gl->keepAlive(std::shared_ptr<ImagePictures>(pictures.release()));
    return gl.release();
}

void updateWindowGlRenderer(SDL_Window* window, GlesRenderer& renderer) {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    // A size of 0, as a minimised window may report, is ignored and the last one kept.
    if (w > 0 && h > 0) renderer.setSurfacePixels(w, h);
}

}  // namespace engine::host
