#include "DeviceRenderer.h"

#include <EGL/egl.h>

#include "GameEntry.h"
#include "engine/base/Base.h"
#include "engine/director/Director.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/gles/GlesRenderer.h"
#include "engine/render/image/Image.h"

namespace device {

namespace {

// The GL renderer's pictures and text come from the engine's SDL-free image
// unit, as the software renderer's do, so both start from the same pixels.
class ImagePictures final : public engine::PictureSource {
public:
    // The GL renderer names its pictures by asset name (read again after a
    // context loss), wherever the assets live.
    bool decodeFile(const std::string& name, engine::Image& out) override {
        std::vector<uint8_t> bytes;
        if (!engine::FileUtils::readAsset(name, bytes)) return false;
        return engine::image::decodePng(bytes.data(), bytes.size(), out);
    }
    engine::Size measureText(const std::string& text, const engine::TextStyle& style) override {
        return engine::image::measureText(text, style);
    }
    engine::Image rasterizeText(const std::string& text, const engine::TextStyle& style, float pixelsPerPoint) override {
        return engine::image::rasterizeText(text, style, pixelsPerPoint);
    }
    bool writePng(const engine::Image& image, const std::string& path) override {
        return engine::image::writePng(image, path);
    }
};

// Ours, kept to the end of the process: textures may be released by static
// destructors after everything else.
engine::Renderer* g_chosen = nullptr;
engine::GlesRenderer* g_gles = nullptr;

void info(const char* text) { engine::Log::write(engine::LogPriority::Info, GameEntry::kLogTag, "%s", text); }

void choose(int w, int h) {
    if (eglGetCurrentContext() != EGL_NO_CONTEXT) {
        static ImagePictures pictures;
        g_gles = engine::GlesRenderer::create(w, h, &pictures).release();
        if (g_gles) {
            g_chosen = g_gles;
            engine::Director::shared().setDrawingEnabled(true);
            info("drawing through OpenGL ES 2.0");
            return;
        }
        engine::Log::write(engine::LogPriority::Warn, GameEntry::kLogTag,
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

}  // namespace device
