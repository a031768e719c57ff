// Scaled copies of pictures and their budget.
#include "engine/render/sdl/ScaledCopyCache.h"

#include <algorithm>
#include <cmath>

namespace engine::sdl {

namespace {

constexpr size_t kMaxCopiesPerPicture = 4;
// A level shows three full-window pictures, a transition two scenes' worth;
// older copies are made again when next drawn.
constexpr size_t kBudgetSurfaces = 12;
constexpr size_t kMinBudget = size_t(64) << 20;
// Copies at least this large that have transparent parts are drawn in bands
// of tiles: transparent runs are left out, opaque runs copied without
// blending. Full-window frames and overlays are mostly one or the other.
constexpr int kTile = 32;
constexpr int kTiledMinPixels = 256 * 256;

size_t bytesOf(const ScaledCopyCache::Key& k) { return size_t(k.w) * size_t(k.h) * 4; }

bool sameKey(const ScaledCopyCache::Key& a, const ScaledCopyCache::Key& b) {
    return a.w == b.w && a.h == b.h && a.flipX == b.flipX && a.flipY == b.flipY && a.src.x == b.src.x &&
           a.src.y == b.src.y && a.src.w == b.src.w && a.src.h == b.src.h;
}

// The picture cut into bands of kTile rows, each band into runs of tiles of
// one kind. Empty when nothing would be gained (no transparent or opaque run).
std::vector<ScaledCopyCache::Run> tileRuns(const SDL_Surface* s) {
    using Run = ScaledCopyCache::Run;
    std::vector<Run> runs;
    bool useful = false;
    for (int y0 = 0; y0 < s->h; y0 += kTile) {
        const int th = std::min(kTile, s->h - y0);
        for (int x0 = 0; x0 < s->w; x0 += kTile) {
            const int tw = std::min(kTile, s->w - x0);
            bool any0 = false, any255 = false, other = false;
            for (int y = y0; y < y0 + th && !other; ++y) {
                const Uint32* row = reinterpret_cast<const Uint32*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
                for (int x = x0; x < x0 + tw; ++x) {
                    const Uint32 a = row[x] >> 24;
                    any0 |= a == 0;
                    any255 |= a == 255;
                    other |= a != 0 && a != 255;
                }
            }
            Run::Kind kind = other || (any0 && any255) ? Run::Mixed : any0 ? Run::Transparent : Run::Opaque;
            useful |= kind != Run::Mixed;
            if (!runs.empty() && runs.back().kind == kind && runs.back().rect.y == y0 &&
                runs.back().rect.x + runs.back().rect.w == x0) {
                runs.back().rect.w += tw;
            } else {
                runs.push_back(Run{SDL_Rect{x0, y0, tw, th}, kind});
            }
        }
    }
    if (!useful) runs.clear();
    return runs;
}

// A texture of the picture's key.src part scaled to key.w x key.h, written in
// place: no surface in between. nullptr when SDL cannot make or fill it.
SDL_Texture* makeCopy(SDL_Renderer* r, Picture& picture, const ScaledCopyCache::Key& key,
                      std::vector<ScaledCopyCache::Run>& runs) {
    SDL_Texture* t = SDL_CreateTexture(r, kFormat, SDL_TEXTUREACCESS_STREAMING, key.w, key.h);
    if (!t) return nullptr;
    void* px = nullptr;
    int pitch = 0;
    int stretched = -1;
    if (SDL_LockTexture(t, nullptr, &px, &pitch) == 0) {
        if (SDL_Surface* out = SDL_CreateRGBSurfaceWithFormatFrom(px, key.w, key.h, 32, pitch, kFormat)) {
            // Enlargements sample like SDL's own software drawing (nearest), so the
            // picture matches it; reductions average, which keeps small copies clean.
            const bool reduce = key.w * 4 < key.src.w * 3 || key.h * 4 < key.src.h * 3;
            stretched = reduce ? SDL_SoftStretchLinear(picture.pixels, &key.src, out, nullptr)
                               : SDL_SoftStretch(picture.pixels, &key.src, out, nullptr);
            if (stretched == 0) {
                flipSurface(out, key.flipX, key.flipY);
                if (!picture.opaque && key.w * key.h >= kTiledMinPixels) runs = tileRuns(out);
            }
            SDL_FreeSurface(out);
        }
        SDL_UnlockTexture(t);
    }
    if (stretched != 0) {
        SDL_DestroyTexture(t);
        return nullptr;
    }
    return t;
}

}  // namespace

bool ScaledCopyCache::worthKeeping(const AxisQuad& q, int targetW, int targetH) {
    constexpr float kLimit = 1 << 24;  // far outside, still exact in int
    if (!(std::fabs(q.x0) < kLimit && std::fabs(q.x1) < kLimit && std::fabs(q.y0) < kLimit && std::fabs(q.y1) < kLimit))
        return false;
    const double area = double(q.x1 - q.x0) * double(q.y1 - q.y0);
    return area <= 2.0 * double(std::max(targetW, 1)) * double(std::max(targetH, 1));
}

const ScaledCopyCache::Copy* ScaledCopyCache::get(SDL_Renderer* r, Picture& picture, const Key& key) {
    if (!picture.pixels) return nullptr;
    ++useCounter_;
    auto found = copies_.find(&picture);
    if (found != copies_.end()) {
        std::vector<Copy>& copies = found->second;
        for (Copy& c : copies)
            if (sameKey(c.key, key)) {
                c.lastUse = useCounter_;
                return &c;
            }
        if (copies.size() >= kMaxCopiesPerPicture)
            drop(copies, std::min_element(copies.begin(), copies.end(),
                                          [](const Copy& a, const Copy& b) { return a.lastUse < b.lastUse; }));
    }
    makeRoom(bytesOf(key));  // may drop this picture's list: looked up again below
    std::vector<Run> runs;
    SDL_Texture* t = makeCopy(r, picture, key, runs);
    if (!t) return nullptr;
    std::vector<Copy>& copies = copies_[&picture];
    copies.push_back(Copy{key, t, useCounter_, std::move(runs)});
    bytes_ += bytesOf(key);
    return &copies.back();
}

void ScaledCopyCache::drop(std::vector<Copy>& copies, std::vector<Copy>::iterator it) {
    bytes_ -= std::min(bytes_, bytesOf(it->key));
    SDL_DestroyTexture(it->tex);
    copies.erase(it);
}

void ScaledCopyCache::forget(const Picture* picture) {
    auto found = copies_.find(picture);
    if (found == copies_.end()) return;
    for (Copy& c : found->second) {
        bytes_ -= std::min(bytes_, bytesOf(c.key));
        SDL_DestroyTexture(c.tex);
    }
    copies_.erase(found);
}

void ScaledCopyCache::clear() {
    for (auto& [picture, copies] : copies_)
        for (Copy& c : copies) SDL_DestroyTexture(c.tex);
    copies_.clear();
    bytes_ = 0;
}

void ScaledCopyCache::setSurfaceSize(int widthPixels, int heightPixels) {
    surfaceW_ = widthPixels;
    surfaceH_ = heightPixels;
}

void ScaledCopyCache::setBudget(size_t bytes) {
    budget_ = bytes;
    makeRoom(0);
}

size_t ScaledCopyCache::budget() const {
    if (budget_) return budget_;
    return std::max(kMinBudget, kBudgetSurfaces * size_t(std::max(surfaceW_, 0)) * size_t(std::max(surfaceH_, 0)) * 4);
}

void ScaledCopyCache::makeRoom(size_t more) {
    while (bytes_ + more > budget()) {
        std::vector<Copy>* owner = nullptr;
        std::vector<Copy>::iterator oldest;
        auto ownerEntry = copies_.end();
        for (auto entry = copies_.begin(); entry != copies_.end(); ++entry)
            for (auto it = entry->second.begin(); it != entry->second.end(); ++it)
                if (!owner || it->lastUse < oldest->lastUse) {
                    owner = &entry->second;
                    oldest = it;
                    ownerEntry = entry;
                }
        if (!owner) return;
        drop(*owner, oldest);
        if (owner->empty()) copies_.erase(ownerEntry);
    }
}

}  // namespace engine::sdl
