// The desktop host: a resizable SDL window (the picture stretched over it by
// the exact-fit policy), the mouse as a finger, Escape and Backspace as the
// back key, minimise and focus loss as the app going to the background.
// Frames on demand: after each frame the host sleeps until input or the
// wake-up the engine asks for (Director::nextFrameIn), and frames that follow
// one another are paced to the frame interval (and the display's refresh
// where GL swaps with vsync). Drawn through OpenGL ES 2.0 where the display
// gives a context on a GPU (--renderer software: the SDL renderer); where its
// only GL is a CPU rasteriser, through the SDL software renderer straight into
// the window's framebuffer, without GL (--renderer gles forces GL).
#include <GLES2/gl2.h>
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/audio/sdl/SdlAudio.h"
#include "engine/base/FileUtils.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/device/FramePacing.h"
#include "engine/director/Director.h"
#include "engine/host/GlHost.h"
#include "engine/host/Host.h"
#include "engine/input/BackKey.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/gles/GlesRenderer.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace engine::host {

namespace {

constexpr const char* kNoDisplay = "no display: run with --headless";

// The GL_RENDERER of a throw-away ES 2.0 context on a hidden window, "" when
// none can be made.
std::string probeGlRenderer() {
    SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!probe) return "";
    std::string name;
    if (SDL_GLContext context = SDL_GL_CreateContext(probe)) {
        using GetString = const GLubyte* (*)(GLenum);
        auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        const GLubyte* text = getString ? getString(GL_RENDERER) : nullptr;
        if (text) name = reinterpret_cast<const char*>(text);
        SDL_GL_DeleteContext(context);
    }
    SDL_DestroyWindow(probe);
    return name;
}

bool isCpuRasteriser(const std::string& glRenderer) {
    return glRenderer.find("llvmpipe") != std::string::npos || glRenderer.find("softpipe") != std::string::npos;
}

// How long the host sleeps at most before it looks at the hand-over queue.
constexpr double kQueueLook = 0.25;

double seconds() { return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency()); }

}  // namespace

int runDesktop(const Options& options, HostGame& game) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::puts(kNoDisplay);
        return 3;
    }
    // Without a display SDL falls back to its invisible drivers; a window there
    // would run unseen for ever, so only take them when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    bool invisible = driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (invisible && !std::getenv("SDL_VIDEODRIVER")) {
        std::puts(kNoDisplay);
        SDL_Quit();
        return 3;
    }
    // OpenGL ES 2.0 by default, where a context can be made; the software
    // renderer otherwise, or when asked for.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // On a CPU rasteriser a level drawn through GL at 60 frames a second
    // costs more than two cores, where the SDL software renderer writing the
    // window's framebuffer without GL costs a sixth of one: take that path
    // unless GL is asked for by name.
    bool wantGl = options.renderer != "software";
    bool framebuffer = false;
    if (options.renderer != "gles") {
        const std::string glName = probeGlRenderer();
        framebuffer = isCpuRasteriser(glName);
        if (wantGl && isCpuRasteriser(glName)) {
            Log::write(LogPriority::Info, "host",
                       "OpenGL here is a CPU rasteriser (%s): drawing with the software renderer into the window's "
                       "framebuffer (--renderer gles for GL)",
                       glName.c_str());
            wantGl = false;
        }
    }
    if (framebuffer) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    }
    auto makeWindow = [&](bool gl) {
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (gl ? SDL_WINDOW_OPENGL : 0);
        return SDL_CreateWindow("Hidden Objects", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                options.surfaceWidth, options.surfaceHeight, flags);
    };
    SDL_Window* window = makeWindow(wantGl);
    if (!window && wantGl) window = makeWindow(false);
    if (!window) {
        std::puts(kNoDisplay);
        SDL_Quit();
        return 3;
    }
    // The renderers stay alive until the process ends: textures may be
    // released by static destructors after this returns.
    static GlesRenderer* glRenderer = nullptr;
    static SdlRenderer* softRenderer = nullptr;
    if (wantGl && (SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) {
        std::string why;
        glRenderer = makeWindowGlRenderer(window, why);
        // Paced by the display where the driver can; the host's own pacing
        // holds the frame interval where it cannot.
        if (glRenderer && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
        if (!glRenderer) {
            std::printf("no OpenGL ES 2.0 context (%s): drawing with the software renderer\n", why.c_str());
            std::fflush(stdout);
            SDL_DestroyWindow(window);
            window = makeWindow(false);
            if (!window) {
                std::puts(kNoDisplay);
                SDL_Quit();
                return 3;
            }
        }
    }
    if (!glRenderer) {
        std::unique_ptr<SdlRenderer> made = SdlRenderer::createForWindow(window);
        if (!made) {
            std::puts(kNoDisplay);
            SDL_DestroyWindow(window);
            SDL_Quit();
            return 3;
        }
        softRenderer = made.release();
    }
    Renderer* renderer = glRenderer ? static_cast<Renderer*>(glRenderer) : softRenderer;
    auto updateOutputSize = [&] {
        if (glRenderer) updateWindowGlRenderer(window, *glRenderer);
        else softRenderer->updateOutputSize();
    };

    FileUtils::setAssetsDir(options.assets);
    FileUtils::setWritableDir(options.writable);
    std::error_code ec;
    std::filesystem::create_directories(options.writable, ec);
    files::DirectoryLock writableLock;  // held while the window runs
    openSettingsForOneInstance(options.writable, writableLock);

    setRenderer(renderer);
    SdlAudioEngine sound;
    RecordingAudioEngine recording(&sound);
    setAudioEngine(&recording);

    Director& director = Director::shared();
    director.setEngineThreadToCurrent();
    director.setDrawingEnabled(true);
    Size surface = renderer->surfacePixels();
    game.surfaceCreated(int(surface.width), int(surface.height));
    director.setDrawingEnabled(true);

    // Mouse positions come in window coordinates; the surface may have more
    // pixels (high-DPI displays).
    auto toSurface = [&](int x, int y) {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window, &ww, &wh);
        Size s = renderer->surfacePixels();
        return Point(float(x) * s.width / float(std::max(ww, 1)), float(y) * s.height / float(std::max(wh, 1)));
    };

    bool running = true, background = false, mouseDown = false;
    auto toBackground = [&] {
        if (background) return;
        background = true;
        if (mouseDown) TouchDispatcher::shared().cancelAll();
        mouseDown = false;
        game.enterBackground();
    };
    auto toForeground = [&] {
        if (!background) return;
        background = false;
        game.enterForeground();
    };

    // Frames on demand. `wake` is what the engine said after the last frame:
    // 0 = draw the next one, t = in t seconds, negative = only after input.
    // Frames that follow one another keep the frame interval's cadence: each
    // is due one interval after the previous one was due (not after it was
    // drawn), so waits rounded up to whole milliseconds add up to no drift.
    double wake = 0;
    bool input = true;  // something happened that the next frame must show
    double lastFrame = seconds(), paceDue = lastFrame;
    auto handle = [&](const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT: running = false; break;
            case SDL_WINDOWEVENT:
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_SIZE_CHANGED: {
                        updateOutputSize();
                        Size s = renderer->surfacePixels();
                        GLView::shared().setFrameSize(s.width, s.height);
                        input = true;
                        break;
                    }
                    case SDL_WINDOWEVENT_EXPOSED: input = true; break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_FOCUS_LOST: toBackground(); input = true; break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_FOCUS_GAINED: toForeground(); input = true; break;
                    case SDL_WINDOWEVENT_CLOSE: running = false; break;
                    default: break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT && !background) {
                    mouseDown = true;
                    TouchDispatcher::shared().touchDown(0, toSurface(e.button.x, e.button.y));
                    input = true;
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown) {
                    TouchDispatcher::shared().touchMove(0, toSurface(e.motion.x, e.motion.y));
                    input = true;
                }
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown) {
                    mouseDown = false;
                    TouchDispatcher::shared().touchUp(0, toSurface(e.button.x, e.button.y));
                    input = true;
                }
                break;
            case SDL_KEYDOWN:
                if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE)) {
                    BackKeyDispatcher::shared().dispatch();
                    input = true;
                }
                break;
            default: break;
        }
    };
    while (running) {
        double interval = director.getAnimationInterval();
        if (!(interval > 0)) interval = 1.0 / 60.0;
        // When the next frame is due: at once (but not before its pace), at
        // the wake-up, or never without input.
        double due = wake < 0 ? INFINITY : std::max(paceDue, lastFrame + wake);
        for (;;) {
            const double now = seconds();
            if (input) due = std::max(now, paceDue);
            if (now >= due) break;
            // A long wait looks in now and then for calls handed over from
            // other threads, which come without an event.
            SDL_Event e;
            const double left = std::min(due - now, kQueueLook);
            if (SDL_WaitEventTimeout(&e, int(std::ceil(left * 1000.0)))) {
                handle(e);
                while (running && SDL_PollEvent(&e)) handle(e);
            }
            if (!running) break;
            if (!input && director.nextFrameIn() == 0) input = true;
        }
        if (!running) break;
        // What arrived while waiting for the pace goes into this frame.
        SDL_Event e;
        while (running && SDL_PollEvent(&e)) handle(e);
        if (!running) break;

        const double now = seconds();
        const double dt = engine::jni::clampFrameStep(now - lastFrame, wake);
        lastFrame = now;
        // Behind by more than a frame (a slow frame, a long sleep): the
        // cadence starts again from now.
        paceDue += interval;
        if (paceDue < now - interval || paceDue > now + interval) paceDue = now + interval;
        input = false;
        director.drawFrame(float(dt));
        if (director.isEnded()) break;
        // Nobody reads these lists here; keep them from growing.
        recording.takeCalls();
        wake = director.nextFrameIn();
    }
    // A device always sends an app to the background before it ends it, and
    // that is where the game stores its progress; closing the window is no
    // different.
    toBackground();
    director.endNow();
    setAudioEngine(nullptr);
    return 0;
}

}  // namespace engine::host
