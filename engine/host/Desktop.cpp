// The desktop host: a resizable SDL window (the picture stretched over it by
// the exact-fit policy), the mouse as a finger, Escape and Backspace as the
// back key, minimise and focus loss as the app going to the background, and
// real time paced by the frame interval. Drawn through OpenGL ES 2.0 where
// the display gives a context (--renderer software: the SDL renderer).
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/audio/sdl/SdlAudio.h"
#include "engine/director/Director.h"
#include "engine/host/GlHost.h"
#include "engine/host/Host.h"
#include "engine/input/Input.h"
#include "engine/render/gles/GlesRenderer.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace engine::host {

namespace {

constexpr const char* kNoDisplay = "no display: run with --headless";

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
    const bool wantGl = options.renderer != "software";
    if (wantGl) {
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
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

    Uint64 freq = SDL_GetPerformanceFrequency();
    Uint64 last = SDL_GetPerformanceCounter();
    while (running) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT: running = false; break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_SIZE_CHANGED: {
                            updateOutputSize();
                            Size s = renderer->surfacePixels();
                            GLView::shared().setFrameSize(s.width, s.height);
                            break;
                        }
                        case SDL_WINDOWEVENT_MINIMIZED:
                        case SDL_WINDOWEVENT_FOCUS_LOST: toBackground(); break;
                        case SDL_WINDOWEVENT_RESTORED:
                        case SDL_WINDOWEVENT_FOCUS_GAINED: toForeground(); break;
                        case SDL_WINDOWEVENT_CLOSE: running = false; break;
                        default: break;
                    }
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.button == SDL_BUTTON_LEFT && !background) {
                        mouseDown = true;
                        TouchDispatcher::shared().touchDown(0, toSurface(e.button.x, e.button.y));
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (mouseDown) TouchDispatcher::shared().touchMove(0, toSurface(e.motion.x, e.motion.y));
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.button == SDL_BUTTON_LEFT && mouseDown) {
                        mouseDown = false;
                        TouchDispatcher::shared().touchUp(0, toSurface(e.button.x, e.button.y));
                    }
                    break;
                case SDL_KEYDOWN:
                    if (!e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_BACKSPACE))
                        BackKeyDispatcher::shared().dispatch();
                    break;
                default: break;
            }
        }
        if (!running) break;

        Uint64 now = SDL_GetPerformanceCounter();
        double dt = double(now - last) / double(freq);
        last = now;
        // A long stall (a dragged window, a debugger) must not jump the game ahead.
        dt = std::min(dt, 0.25);
        director.drawFrame(float(dt));
        if (director.isEnded()) break;
        // Nobody reads these lists here; keep them from growing.
        recording.takeCalls();

        double interval = director.getAnimationInterval();
        if (interval <= 0) interval = 1.0 / 60.0;
        double spent = double(SDL_GetPerformanceCounter() - now) / double(freq);
        double wait = background ? 0.05 : interval - spent;
        if (wait > 0.001) SDL_Delay(Uint32(wait * 1000.0));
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
