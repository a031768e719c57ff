// Texture cache calls of the Lumo kit.
#pragma once

class LumoMemoryManagement {
public:
    static void releaseAllImageCatch();     // drops every cached texture
    static void releaseUnusedImageCatch();  // drops textures nothing else holds
    static void releaseImageCatchForName(const char* file);
    static void fetchImageCatchMemory();    // contents and memory use to the debug log
};
