// Picture conversions for the SDL renderer.
#include "engine/render/sdl/SdlPicture.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/render/image/Image.h"

namespace engine::sdl {

bool surfaceIsOpaque(SDL_Surface* s) {
    // A format without an alpha mask is opaque by definition, so no pixel is read.
    if (!s->format->Amask) return true;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    bool opaque = true;
    for (int y = 0; y < s->h && opaque; ++y) {
        const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < s->w; ++x) {
            // Alpha is taken from the top byte of a 32-bit pixel, as in kFormat; 0xfe123456 has
            // alpha 254 and settles the answer. The break leaves the row, and the outer loop's
            // test on opaque ends the scan.
            if ((row[x] & 0xff000000u) != 0xff000000u) { opaque = false; break; }
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}

SDL_Surface* decodePicture(const std::vector<uint8_t>& png, std::vector<uint8_t>& store, bool& opaque) {
    Image decoded;
    constexpr bool kBgra = SDL_BYTEORDER == SDL_LIL_ENDIAN;  // kFormat is B, G, R, A in memory
    if (!image::decodePixels(png.data(), png.size(), decoded, kBgra, opaque)) return nullptr;
    SDL_Surface* s = nullptr;
    if (kBgra) {
        // The surface made here only borrows its pixels, so they move into store before data() is
        // taken. Resizing or clearing store while the surface lives would leave it pointing at
        // freed memory.
        store = std::move(decoded.rgba);
        s = SDL_CreateRGBSurfaceWithFormatFrom(store.data(), decoded.width, decoded.height, 32, decoded.width * 4,
                                               kFormat);
    } else {
        SDL_Surface* wrap = SDL_CreateRGBSurfaceWithFormatFrom(decoded.rgba.data(), decoded.width, decoded.height,
                                                               32, decoded.width * 4, SDL_PIXELFORMAT_RGBA32);
        // The conversion allocates its own pixels, so the result outlives decoded and store stays
        // untouched on this path.
        s = wrap ? SDL_ConvertSurfaceFormat(wrap, kFormat, 0) : nullptr;
        if (wrap) SDL_FreeSurface(wrap);
    }
    return s;
}

SDL_Surface* surfaceFromImage(const Image& image) {
    // Widening to size_t first keeps the product from overflowing int on large pictures.
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < size_t(image.width) * image.height * 4) return nullptr;
    // The cast is only to suit SDL's signature: wrap serves as the source of the conversion and is
    // never written.
    SDL_Surface* wrap = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width,
                                                           image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!wrap) return nullptr;
    SDL_Surface* out = SDL_ConvertSurfaceFormat(wrap, kFormat, 0);
    SDL_FreeSurface(wrap);
    return out;
}

Image imageFromSurface(SDL_Surface* s) {
    Image img;
    if (!s) return img;
    SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    if (!conv) return img;
    img.width = conv->w;
    img.height = conv->h;
    img.rgba.resize(size_t(conv->w) * conv->h * 4);
    if (SDL_MUSTLOCK(conv)) SDL_LockSurface(conv);
    // Image rows are packed at w * 4 bytes while a surface's pitch may be larger, hence a copy per
    // row.
    for (int y = 0; y < conv->h; ++y)
        std::memcpy(img.rgba.data() + size_t(y) * conv->w * 4, static_cast<uint8_t*>(conv->pixels) + y * conv->pitch,
                    size_t(conv->w) * 4);
    if (SDL_MUSTLOCK(conv)) SDL_UnlockSurface(conv);
    SDL_FreeSurface(conv);
    return img;
}

// makeCopy calls this before tileRuns, so the runs describe the mirrored pixels.
void flipSurface(SDL_Surface* s, bool flipX, bool flipY) {
    auto* base = static_cast<uint8_t*>(s->pixels);
    if (flipX) {
        for (int y = 0; y < s->h; ++y) {
            auto* row = reinterpret_cast<Uint32*>(base + y * s->pitch);
            // Whole 32-bit pixels are swapped, which keeps each one's channel order.
            std::reverse(row, row + s->w);
        }
    }
    if (flipY) {
        std::vector<uint8_t> tmp(size_t(s->w) * 4);
        // Stopping at half the height swaps each pair once: with 5 rows, 0 and 4, then 1 and 3,
        // while row 2 stays.
        for (int y = 0; y < s->h / 2; ++y) {
            uint8_t* a = base + y * s->pitch;
            uint8_t* b = base + (s->h - 1 - y) * s->pitch;
            std::memcpy(tmp.data(), a, tmp.size());
            std::memcpy(a, b, tmp.size());
            std::memcpy(b, tmp.data(), tmp.size());
        }
    }
}

}  // namespace engine::sdl
