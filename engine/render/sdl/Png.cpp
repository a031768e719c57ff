// PNG writing and the fast PNG reader.
//
// The share picture is written on a frame of the engine thread, so speed beats
// size: rows get the "sub" filter (one subtraction per byte, good on painted
// pictures) and the whole picture is compressed at once by libdeflate at its
// fastest level, several times quicker than zlib's.
//
// Reading: the game's pictures are 8-bit RGB or RGBA without interlace. Those
// are inflated by libdeflate and unfiltered straight into the renderer's
// 32-bit pixels, which saves SDL_image's separate decode and conversion
// passes at start-up. Anything else is left to SDL_image.
#include <libdeflate.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/sdl/SdlRenderer.h"

namespace engine {

namespace {

constexpr const char* kTag = "engine";

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr uint32_t kMaxSide = 16384;

uint32_t getBE32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Walks the chunks of a PNG file; each chunk's CRC is checked before use.
class ChunkReader {
public:
    ChunkReader(const uint8_t* data, size_t size) : data_(data), size_(size), pos_(8) {}
    // False at the end of the data or on a damaged chunk (ok() tells which).
    bool next(const uint8_t*& type, const uint8_t*& body, uint32_t& length) {
        if (size_ - pos_ < 12) return false;
        length = getBE32(data_ + pos_);
        if (length > size_ - pos_ - 12) return fail();
        type = data_ + pos_ + 4;
        body = type + 4;
        if (libdeflate_crc32(0, type, size_t(length) + 4) != getBE32(body + length)) return fail();
        pos_ += size_t(length) + 12;
        return true;
    }
    bool ok() const { return ok_; }

private:
    bool fail() {
        ok_ = false;
        return false;
    }
    const uint8_t* data_;
    size_t size_, pos_;
    bool ok_ = true;
};

// The distances from p = a + b - c worked out, and b-or-c chosen before the
// test on a: the compiler then picks without branching, which painted
// pictures (no pattern in the choice) would mispredict.
inline uint8_t paeth(int a, int b, int c) {
    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
    const int bOrC = pb <= pc ? b : c;
    return uint8_t(pa <= pb && pa <= pc ? a : bOrC);
}

// Undoes one row's filter in place; prior is the unfiltered row above (zeros
// for the first row). False for an unknown filter type.
template <int Bpp>
bool unfilterRow(uint8_t filter, uint8_t* __restrict row, const uint8_t* __restrict prior, size_t n) {
    switch (filter) {
        case 0: return true;
        case 1:
            for (size_t i = Bpp; i < n; ++i) row[i] = uint8_t(row[i] + row[i - Bpp]);
            return true;
        case 2:
            for (size_t i = 0; i < n; ++i) row[i] = uint8_t(row[i] + prior[i]);
            return true;
        case 3:
            for (size_t i = 0; i < Bpp; ++i) row[i] = uint8_t(row[i] + (prior[i] >> 1));
            for (size_t i = Bpp; i < n; ++i) row[i] = uint8_t(row[i] + ((row[i - Bpp] + prior[i]) >> 1));
            return true;
        case 4:
            for (size_t i = 0; i < Bpp; ++i) row[i] = uint8_t(row[i] + prior[i]);
            for (size_t i = Bpp; i < n; ++i) row[i] = uint8_t(row[i] + paeth(row[i - Bpp], prior[i], prior[i - Bpp]));
            return true;
        default: return false;
    }
}

template <int Bpp>
bool unfilterToBgra(uint8_t* raw, const PngHeader& h, uint8_t* out, int pitch, bool& opaque) {
    const size_t stride = size_t(h.width) * Bpp;
    std::vector<uint8_t> zeros(stride, 0);
    const uint8_t* prior = zeros.data();
    uint8_t alphaAnd = 255;
    for (int y = 0; y < h.height; ++y) {
        uint8_t* row = raw + size_t(y) * (stride + 1);
        if (!unfilterRow<Bpp>(row[0], row + 1, prior, stride)) return false;
        const uint8_t* __restrict src = row + 1;
        uint8_t* __restrict dst = out + size_t(y) * size_t(pitch);
        for (int x = 0; x < h.width; ++x, src += Bpp, dst += 4) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
            dst[3] = Bpp == 4 ? src[3] : 255;
            if (Bpp == 4) alphaAnd &= src[3];
        }
        prior = row + 1;
    }
    opaque = alphaAnd == 255;
    return true;
}

}  // namespace

namespace {

// Room for a whole PNG file, left uninitialised: the picture's 4 MB would
// otherwise be zeroed only to be overwritten.
struct FileBuffer {
    std::unique_ptr<uint8_t[]> data;
    size_t size = 0;
};

void storeBE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// Signature, IHDR, one IDAT compressed in place, IEND.
bool encodeInto(const Image& image, FileBuffer& file) {
    const size_t w = size_t(image.width), h = size_t(image.height);
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < w * h * 4) return false;
    const size_t stride = w * 4, rawSize = h * (stride + 1);

    // Filtered rows: a filter-type byte, then each byte minus the one four to its left.
    std::unique_ptr<uint8_t[]> raw(new uint8_t[rawSize]);
    for (size_t y = 0; y < h; ++y) {
        const uint8_t* __restrict src = image.rgba.data() + y * stride;
        uint8_t* __restrict dst = raw.get() + y * (stride + 1);
        dst[0] = 1;  // sub
        std::memcpy(dst + 1, src, 4);
        for (size_t i = 4; i < stride; ++i) dst[1 + i] = uint8_t(src[i] - src[i - 4]);
    }

    static thread_local std::unique_ptr<libdeflate_compressor, CompressorDeleter> compressor(
        libdeflate_alloc_compressor(1));
    if (!compressor) return false;
    constexpr size_t kHead = 8 + 25 + 8, kTail = 4 + 12;  // up to IDAT's data; its CRC and IEND
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), rawSize);
    file.data.reset(new uint8_t[kHead + bound + kTail]);
    uint8_t* out = file.data.get();
    const size_t zsize = libdeflate_zlib_compress(compressor.get(), raw.get(), rawSize, out + kHead, bound);
    if (zsize == 0) return false;

    std::memcpy(out, kSignature, 8);
    storeBE32(out + 8, 13);
    std::memcpy(out + 12, "IHDR", 4);
    storeBE32(out + 16, uint32_t(w));
    storeBE32(out + 20, uint32_t(h));
    const uint8_t kind[5] = {8, 6, 0, 0, 0};  // 8 bits, RGBA, deflate, adaptive filters, no interlace
    std::memcpy(out + 24, kind, 5);
    storeBE32(out + 29, libdeflate_crc32(0, out + 12, 17));
    storeBE32(out + 33, uint32_t(zsize));
    std::memcpy(out + 37, "IDAT", 4);
    uint8_t* tail = out + kHead + zsize;
    storeBE32(tail, libdeflate_crc32(0, out + 37, 4 + zsize));
    storeBE32(tail + 4, 0);
    std::memcpy(tail + 8, "IEND", 4);
    storeBE32(tail + 12, libdeflate_crc32(0, tail + 8, 4));
    file.size = kHead + zsize + kTail;
    return true;
}

}  // namespace

bool encodePng(const Image& image, std::vector<uint8_t>& out) {
    out.clear();
    FileBuffer file;
    if (!encodeInto(image, file)) return false;
    out.assign(file.data.get(), file.data.get() + file.size);
    return true;
}

bool readPngHeader(const uint8_t* data, size_t size, PngHeader& header) {
    // Signature, then IHDR (13 bytes of data) as the first chunk.
    if (!data || size < 33 || std::memcmp(data, kSignature, 8) != 0 || getBE32(data + 8) != 13 ||
        std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    const uint8_t* ihdr = data + 16;
    uint32_t w = getBE32(ihdr), h = getBE32(ihdr + 4);
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return false;
    // 8 bits, RGB (2) or RGBA (6), deflate, standard filters, no interlace.
    if (ihdr[8] != 8 || (ihdr[9] != 2 && ihdr[9] != 6) || ihdr[10] != 0 || ihdr[11] != 0 || ihdr[12] != 0)
        return false;
    header.width = int(w);
    header.height = int(h);
    header.alpha = ihdr[9] == 6;
    return true;
}

bool decodePngBgra(const uint8_t* data, size_t size, uint8_t* out, int pitch, bool& opaque) {
    PngHeader h;
    if (!readPngHeader(data, size, h) || !out || pitch < h.width * 4) return false;
    // The IDAT chunks joined; a single one (the usual case) is used where it lies.
    ChunkReader chunks(data, size);
    const uint8_t *type = nullptr, *body = nullptr;
    uint32_t length = 0;
    const uint8_t* single = nullptr;
    size_t singleSize = 0;
    std::vector<uint8_t> joined;
    bool ended = false;
    while (chunks.next(type, body, length)) {
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (!single && joined.empty()) {
                single = body;
                singleSize = length;
            } else {
                if (single) joined.assign(single, single + singleSize);
                single = nullptr;
                joined.insert(joined.end(), body, body + length);
            }
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            return false;  // a colour key: SDL_image handles it
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
            break;
        }
    }
    if (!chunks.ok() || !ended) return false;
    const uint8_t* z = single ? single : joined.data();
    const size_t zsize = single ? singleSize : joined.size();
    if (zsize == 0) return false;

    const int bpp = h.alpha ? 4 : 3;
    const size_t rawSize = size_t(h.height) * (size_t(h.width) * size_t(bpp) + 1);
    std::unique_ptr<uint8_t[]> raw(new uint8_t[rawSize]);  // every byte is written by the inflate
    static thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> inflater(
        libdeflate_alloc_decompressor());
    if (!inflater) return false;
    size_t got = 0;
    if (libdeflate_zlib_decompress(inflater.get(), z, zsize, raw.get(), rawSize, &got) != LIBDEFLATE_SUCCESS ||
        got != rawSize)
        return false;
    return h.alpha ? unfilterToBgra<4>(raw.get(), h, out, pitch, opaque)
                   : unfilterToBgra<3>(raw.get(), h, out, pitch, opaque);
}

bool writePngFile(const Image& image, const std::string& path) {
    FileBuffer bytes;
    if (!encodeInto(image, bytes)) {
        Log::write(kMisuseSeverity, kTag, "cannot save %s: empty picture", path.c_str());
        return false;
    }
    // Written next to the target and renamed, so a reader never sees half a file.
    std::string temp = path + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        Log::write(kFailedWriteSeverity, kTag, "cannot save %s: cannot open for writing", path.c_str());
        return false;
    }
    bool ok = std::fwrite(bytes.data.get(), 1, bytes.size, f) == bytes.size;
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        Log::write(kFailedWriteSeverity, kTag, "cannot save %s: write failed", path.c_str());
        return false;
    }
    return true;
}

}  // namespace engine
