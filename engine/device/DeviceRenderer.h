// The renderer libgame.so draws with. A phone's GL thread has an EGL context
// current when it calls nativeInit; a JVM in a test usually has none.
#pragma once

namespace engine::device {

// The renderer initialisation, before the game's. The first call chooses:
// with a GL context current on this thread the OpenGL ES 2.0 renderer, else
// (or when it cannot start) the null renderer, which draws nothing; one log
// line says which. Later calls hand the surface to the GL renderer: a new size,
// and perhaps a new context (the old one died with its surface), after which
// it re-makes its GL objects; the same context keeps them. A renderer a host
// set up before the first call is left alone.
void surfaceCreated(int widthPixels, int heightPixels);

}  // namespace engine::device
