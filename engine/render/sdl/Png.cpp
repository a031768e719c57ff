// PNG writing with libpng. The share picture is written on a frame of the
// engine thread, so speed beats size: the fastest zlib level with the "up"
// filter, which costs one subtraction per byte and keeps painted pictures small.
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <string>

#include "engine/render/sdl/SdlRenderer.h"

namespace engine {

namespace {

constexpr const char* kTag = "engine";

void onPngError(png_structp png, png_const_charp message) {
    Log::write(LogPriority::Error, kTag, "png: %s", message);
    png_longjmp(png, 1);
}
void onPngWarning(png_structp, png_const_charp) {}

}  // namespace

bool writePngFile(const Image& image, const std::string& path) {
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < size_t(image.width) * image.height * 4) {
        Log::write(LogPriority::Error, kTag, "cannot save %s: empty picture", path.c_str());
        return false;
    }
    // Written next to the target and renamed, so a reader never sees half a file.
    std::string temp = path + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        Log::write(LogPriority::Error, kTag, "cannot save %s: cannot open for writing", path.c_str());
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onPngError, onPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        if (png) png_destroy_write_struct(&png, nullptr);
        std::fclose(f);
        std::remove(temp.c_str());
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::remove(temp.c_str());
        Log::write(LogPriority::Error, kTag, "cannot save %s", path.c_str());
        return false;
    }
    png_init_io(png, f);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, const_cast<png_bytep>(image.rgba.data() + size_t(y) * image.width * 4));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    bool ok = std::fflush(f) == 0;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        Log::write(LogPriority::Error, kTag, "cannot save %s: write failed", path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
