// The GL renderer as the hosts make it: on a surfaceless EGL pbuffer for the
// headless host (`--renderer gles`), on an SDL window's OpenGL ES 2.0 context
// for the desktop host. Pictures and text come from the SDL path, so both of a
// host's renderers draw the same pixels.
#pragma once

#include <string>

struct SDL_Window;

namespace engine {
class GlesRenderer;
}

namespace engine::host {

// A widthPixels x heightPixels pbuffer with the GL renderer on it, current on
// this thread and kept until the process ends. nullptr, with why in error,
// when EGL cannot make one.
GlesRenderer* makeOffscreenGlRenderer(int widthPixels, int heightPixels, std::string& error);
// The offscreen renderer's surface as a device's comes and goes: lost, its
// context and pbuffer are destroyed (every GL name of ours dies with them);
// at the next renderer initialisation a new context is made, or, when none
// was lost, a pbuffer of the new size for the same context. False, with why
// in error, when EGL cannot.
void loseOffscreenGlSurface(GlesRenderer& renderer);
bool remakeOffscreenGlSurface(GlesRenderer& renderer, int widthPixels, int heightPixels, std::string& error);

// An OpenGL ES 2.0 context on the window (made with SDL_WINDOW_OPENGL), the
// GL renderer on it presenting by buffer swaps, kept until the process ends.
// nullptr, with why in error, when the context cannot be made.
GlesRenderer* makeWindowGlRenderer(SDL_Window* window, std::string& error);
// The window's drawable size changed: the renderer draws over all of it.
void updateWindowGlRenderer(SDL_Window* window, GlesRenderer& renderer);

}  // namespace engine::host
