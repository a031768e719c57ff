// What the SDL renderer keeps behind Texture::handle, and the conversions
// between the engine's Image, PNG bytes and SDL surfaces in the renderer's
// own pixel format. The renderer proper decides when they happen.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/render/image/Image.h"

namespace engine::sdl {

// SDL's fastest blit format: every picture's pixels, scaled copy and target.
inline constexpr Uint32 kFormat = SDL_PIXELFORMAT_ARGB8888;

struct Picture {
    // The renderer whose SDL textures these are; nullptr once it is gone (the
    // CPU copy stays, so a later renderer can upload the picture again).
    void* owner = nullptr;
    SDL_Texture* tex = nullptr;
    SDL_Surface* pixels = nullptr;  // CPU copy (kFormat) for scaled copies and read-back
    std::string name;               // the picture's asset name, for the log
    std::vector<uint8_t> png;       // the picture's PNG bytes until decoded
    std::vector<uint8_t> store;     // pixels behind `pixels` when decoded from PNG
    bool decodeFailed = false;
    bool opaque = false;
    bool isTarget = false;
    int pw = 0, ph = 0;  // pixel size of tex (text textures are finer than their point size)
};

inline Picture* pictureOf(Texture* t) { return t ? static_cast<Picture*>(t->handle) : nullptr; }

// True when the surface has no alpha or every pixel's alpha is 255.
bool surfaceIsOpaque(SDL_Surface* s);
// PNG bytes decoded into a kFormat surface over `store` (which must outlive
// it), with opaque set when every alpha is 255; nullptr when undecodable.
SDL_Surface* decodePicture(const std::vector<uint8_t>& png, std::vector<uint8_t>& store, bool& opaque);
// A kFormat copy of the image; nullptr when it is empty or short of pixels.
SDL_Surface* surfaceFromImage(const Image& image);
// The surface's pixels as an Image (empty for nullptr or a failed conversion).
Image imageFromSurface(SDL_Surface* s);
// Mirrors a kFormat surface's pixels in place.
void flipSurface(SDL_Surface* s, bool flipX, bool flipY);

}  // namespace engine::sdl
