// Copies of pictures scaled once to the size they are drawn at, so that an
// unturned quad drawn at the same size frame after frame is a plain copy
// instead of a stretch. Kept per picture (at most four sizes each) and in all
// within a byte budget; past it the least recently drawn copies go, and are
// made again when drawn again.
//
// Copies of pictures with clear parts, when large, also know their runs of
// tiles: clear runs can be left out and solid runs copied without blending.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/render/AxisQuad.h"
#include "engine/render/sdl/SdlPicture.h"

namespace engine::sdl {

class ScaledCopyCache {
public:
    // A run of tiles in one band of a copy, all of one kind.
    struct Run {
        enum Kind : uint8_t { Transparent, Opaque, Mixed };
        SDL_Rect rect;  // in the copy's pixels
        Kind kind;
    };
    // The part of the picture (its pixels) and the size and mirroring it is
    // drawn at.
    struct Key {
        SDL_Rect src;
        int w, h;
        bool flipX, flipY;
    };
    struct Copy {
        Key key;
        SDL_Texture* tex;
        uint64_t lastUse;
        std::vector<Run> runs;  // empty: drawn whole
    };

    ScaledCopyCache() = default;
    ScaledCopyCache(const ScaledCopyCache&) = delete;
    ScaledCopyCache& operator=(const ScaledCopyCache&) = delete;
    // Copies are SDL textures of one renderer: clear() before it is destroyed.
    ~ScaledCopyCache() { clear(); }

    // A quad must be of a size worth keeping: a scene squeezed or stretched
    // without bound (a hostile banner report) would otherwise make copies of
    // any size, four per picture. Larger quads take the triangle path, which
    // clips while it draws and keeps nothing.
    static bool worthKeeping(const AxisQuad& q, int targetW, int targetH);

    // The picture's copy for key (which needs its pixels), made now when it is
    // not kept; nullptr (no log: the caller draws another way) when SDL cannot
    // make it. Valid until the next call that changes the cache.
    const Copy* get(SDL_Renderer* r, Picture& picture, const Key& key);
    // The picture's copies go (it is destroyed, or its texture dropped).
    void forget(const Picture* picture);
    void clear();

    // The default budget follows the surface: twelve full-surface copies, at
    // least 64 MB. A budget of 0 bytes means that default.
    void setSurfaceSize(int widthPixels, int heightPixels);
    void setBudget(size_t bytes);
    size_t bytes() const { return bytes_; }

private:
    size_t budget() const;
    // Drops the least recently drawn copies of any picture until `more` bytes
    // fit the budget (or none is left to drop).
    void makeRoom(size_t more);
    void drop(std::vector<Copy>& copies, std::vector<Copy>::iterator it);

    std::unordered_map<const Picture*, std::vector<Copy>> copies_;
    uint64_t useCounter_ = 0;
    size_t bytes_ = 0;
    size_t budget_ = 0;  // 0: from the surface size
    int surfaceW_ = 0, surfaceH_ = 0;
};

}  // namespace engine::sdl
