// PNG writing. The share picture is written on a frame of the engine thread,
// so speed beats size: rows get the "sub" filter (one subtraction per byte,
// good on painted pictures) and the whole picture is compressed at once by
// libdeflate at its fastest level, several times quicker than zlib's.
#include <libdeflate.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/sdl/SdlRenderer.h"

namespace engine {

namespace {

constexpr const char* kTag = "engine";

void putBE32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

// Appends one chunk: length, type, data, CRC of type and data.
void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    putBE32(out, uint32_t(size));
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    putBE32(out, libdeflate_crc32(0, out.data() + start, out.size() - start));
}

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

}  // namespace

bool encodePng(const Image& image, std::vector<uint8_t>& out) {
    out.clear();
    const size_t w = size_t(image.width), h = size_t(image.height);
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < w * h * 4) return false;
    const size_t stride = w * 4;

    // Filtered rows: a filter-type byte, then each byte minus the one four to its left.
    std::vector<uint8_t> raw(h * (stride + 1));
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* __restrict src = image.rgba.data() + y * stride;
        uint8_t* __restrict dst = raw.data() + y * (stride + 1);
        dst[0] = 1;  // sub
        std::memcpy(dst + 1, src, 4);
        for (size_t i = 4; i < stride; ++i) dst[1 + i] = uint8_t(src[i] - src[i - 4]);
    }

    static thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(1));
    if (!compressor) return false;
    std::vector<uint8_t> z(libdeflate_zlib_compress_bound(compressor.get(), raw.size()));
    size_t zsize = libdeflate_zlib_compress(compressor.get(), raw.data(), raw.size(), z.data(), z.size());
    if (zsize == 0) return false;

    static const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    out.reserve(zsize + 64);
    out.insert(out.end(), signature, signature + 8);
    std::vector<uint8_t> ihdr;
    putBE32(ihdr, uint32_t(w));
    putBE32(ihdr, uint32_t(h));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    putChunk(out, "IHDR", ihdr.data(), ihdr.size());
    putChunk(out, "IDAT", z.data(), zsize);
    putChunk(out, "IEND", nullptr, 0);
    return true;
}

bool writePngFile(const Image& image, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!encodePng(image, bytes)) {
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
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        Log::write(LogPriority::Error, kTag, "cannot save %s: write failed", path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
