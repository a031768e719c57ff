/*
 * Hands each call straight to the engine's shared texture cache and keeps no state of its own; the
 * by-name release first passes its file argument through lumo_detail::text.
 */
#include "LumoMemoryManagement.h"

#include "LumoKitUtil.h"
#include "engine/render/TextureCache.h"

using engine::TextureCache;

void LumoMemoryManagement::releaseAllImageCatch() { TextureCache::shared().removeAll(); }
void LumoMemoryManagement::releaseUnusedImageCatch() { TextureCache::shared().removeUnused(); }
void LumoMemoryManagement::releaseImageCatchForName(const char* file) {
    TextureCache::shared().remove(lumo_detail::text(file, "LumoMemoryManagement::releaseImageCatchForName"));
}
void LumoMemoryManagement::fetchImageCatchMemory() { TextureCache::shared().dumpInfo(); }
