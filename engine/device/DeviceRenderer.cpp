#include "engine/device/DeviceRenderer.h"

#include <EGL/egl.h>

#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/gles/GlesRenderer.h"
#include "engine/render/image/ImagePictures.h"

namespace engine::device {

namespace {

constexpr const char* kTag = "DeviceHost";

// Ours, kept to the end of the process: textures may be released by static
// destructors after everything else.
engine::Renderer* g_chosen = nullptr;
engine::GlesRenderer* g_gles = nullptr;

void info(const char* text) { engine::Log::write(engine::LogPriority::Info, kTag, "%s", text); }

void choose(int w, int h) {
    if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
        static ImagePictures* pictures = new ImagePictures();
        g_gles = engine::GlesRenderer::create(w, h, pictures).release();
        if (g_gles) {
            g_chosen = g_gles;
            engine::Director::shared().setDrawingEnabled(true);
            info("drawing through OpenGL ES 2.0");
            return;
        }
        engine::Log::write(engine::LogPriority::Warn, kTag,
                           "a GL context is current but the GL renderer cannot start: nothing is drawn");
    } else {
        info("no GL context current: nothing is drawn (null renderer)");
    }
    g_chosen = new engine::NullRenderer(engine::Size(float(w), float(h)));
}

}  // namespace

void surfaceCreated(int widthPixels, int heightPixels) {
    engine::Renderer* current = engine::rendererOrNull();
    if (current && current != g_chosen) return;
    // Bad sizes are the game's to report; the renderer takes the game's
    // stand-in, so a first size no GL surface can have still starts the GL
    // renderer, and a later good one reaches it.
    if (widthPixels <= 0 || heightPixels <= 0 || widthPixels > engine::kMaxTextureSide ||
        heightPixels > engine::kMaxTextureSide) {
        widthPixels = 480;
        heightPixels = 320;
    }
    if (!g_chosen) {
        choose(widthPixels, heightPixels);
        engine::setRenderer(g_chosen);
        return;
    }
    if (g_gles) g_gles->surfaceCreated(widthPixels, heightPixels);
}

}  // namespace engine::device
