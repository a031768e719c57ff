// PNG reading and writing.
//
// Reading: the game's pictures are 8-bit RGB or RGBA without interlace. Those
// are inflated by libdeflate and unfiltered straight into the caller's pixel
// order, which saves a separate decode and conversion pass at start-up. Any
// other PNG, and any the fast path finds damaged, is left to libspng, which
// knows every kind (palettes, grey, 16 bits, interlace, colour keys) and
// checks what it reads.
//
// Writing: the share picture is written on a frame of the engine thread, so
// speed beats size: rows get the "sub" filter (one subtraction per byte, good
// on painted pictures) and the whole picture is compressed at once by
// libdeflate at its fastest level.
#include <fcntl.h>
#include <libdeflate.h>
#include <spng.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/render/image/Image.h"
#include "engine/render/image/PngDecoders.h"

namespace engine::image {

namespace {

constexpr const char* kTag = "engine";

struct CompressorDeleter {
    void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};
struct DecompressorDeleter {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};
struct SpngDeleter {
    void operator()(spng_ctx* c) const { spng_ctx_free(c); }
};

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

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

struct Header {
    uint32_t width = 0, height = 0;
    uint8_t depth = 0, colour = 0, compression = 0, filter = 0, interlace = 0;
};

// The signature and IHDR as the first chunk (its CRC is checked by whoever
// decodes).
bool readHeader(const uint8_t* data, size_t size, Header& h) {
    if (!data || size < 33 || std::memcmp(data, kSignature, 8) != 0 || getBE32(data + 8) != 13 ||
        std::memcmp(data + 12, "IHDR", 4) != 0)
        return false;
    const uint8_t* ihdr = data + 16;
    h.width = getBE32(ihdr);
    h.height = getBE32(ihdr + 4);
    h.depth = ihdr[8];
    h.colour = ihdr[9];
    h.compression = ihdr[10];
    h.filter = ihdr[11];
    h.interlace = ihdr[12];
    return true;
}

// 8 bits, RGB (2) or RGBA (6), deflate, standard filters, no interlace.
bool fastKindOf(const Header& h) {
    return h.depth == 8 && (h.colour == 2 || h.colour == 6) && h.compression == 0 && h.filter == 0 && h.interlace == 0;
}

template <int Bpp, bool Bgra>
bool unfilterInto(uint8_t* raw, const Header& h, uint8_t* out, bool& opaque) {
    const size_t stride = size_t(h.width) * Bpp;
    std::vector<uint8_t> zeros(stride, 0);
    const uint8_t* prior = zeros.data();
    uint8_t alphaAnd = 255;
    for (uint32_t y = 0; y < h.height; ++y) {
        uint8_t* row = raw + size_t(y) * (stride + 1);
        if (!unfilterRow<Bpp>(row[0], row + 1, prior, stride)) return false;
        const uint8_t* __restrict src = row + 1;
        uint8_t* __restrict dst = out + size_t(y) * size_t(h.width) * 4;
        for (uint32_t x = 0; x < h.width; ++x, src += Bpp, dst += 4) {
            dst[0] = Bgra ? src[2] : src[0];
            dst[1] = src[1];
            dst[2] = Bgra ? src[0] : src[2];
            dst[3] = Bpp == 4 ? src[3] : 255;
            if (Bpp == 4) alphaAnd &= src[3];
        }
        prior = row + 1;
    }
    opaque = alphaAnd == 255;
    return true;
}

// The fast path; false (out untouched in size) for anything it does not take
// or finds damaged.
bool decodeFastWith(const uint8_t* data, size_t size, const Header& h, Image& out, bool bgra, bool& opaque) {
    if (!fastKindOf(h) || !sizeAllowed(h.width, h.height)) return false;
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
            return false;  // a colour key: libspng applies it
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
            break;
        }
    }
    if (!chunks.ok() || !ended) return false;
    const uint8_t* z = single ? single : joined.data();
    const size_t zsize = single ? singleSize : joined.size();
    if (zsize == 0) return false;

    const int bpp = h.colour == 6 ? 4 : 3;
    const size_t rawSize = size_t(h.height) * (size_t(h.width) * size_t(bpp) + 1);
    std::unique_ptr<uint8_t[]> raw(new uint8_t[rawSize]);  // every byte is written by the inflate
    static thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> inflater(
        libdeflate_alloc_decompressor());
    if (!inflater) return false;
    size_t got = 0;
    if (libdeflate_zlib_decompress(inflater.get(), z, zsize, raw.get(), rawSize, &got) != LIBDEFLATE_SUCCESS ||
        got != rawSize)
        return false;
    out.width = int(h.width);
    out.height = int(h.height);
    out.rgba.resize(size_t(h.width) * size_t(h.height) * 4);
    uint8_t* px = out.rgba.data();
    const bool ok = bpp == 4 ? (bgra ? unfilterInto<4, true>(raw.get(), h, px, opaque)
                                     : unfilterInto<4, false>(raw.get(), h, px, opaque))
                             : (bgra ? unfilterInto<3, true>(raw.get(), h, px, opaque)
                                     : unfilterInto<3, false>(raw.get(), h, px, opaque));
    if (!ok) out = Image{};
    return ok;
}

}  // namespace

namespace png {

bool fastKind(const uint8_t* data, size_t size, bool& alpha) {
    Header h;
    if (!readHeader(data, size, h) || !sizeAllowed(h.width, h.height) || !fastKindOf(h)) return false;
    alpha = h.colour == 6;
    return true;
}

bool decodeFast(const uint8_t* data, size_t size, Image& out, bool bgra, bool& opaque) {
    out = Image{};
    Header h;
    return readHeader(data, size, h) && decodeFastWith(data, size, h, out, bgra, opaque);
}

bool decodeLibspng(const uint8_t* data, size_t size, Image& out, bool bgra, bool& opaque) {
    out = Image{};
    std::unique_ptr<spng_ctx, SpngDeleter> ctx(spng_ctx_new(0));
    if (!ctx) return false;
    // Its own bounds as well, and bounded ancillary chunks (text, ICC profiles).
    spng_set_image_limits(ctx.get(), uint32_t(kMaxTextureSide), uint32_t(kMaxTextureSide));
    spng_set_chunk_limits(ctx.get(), size_t(16) << 20, size_t(64) << 20);
    if (spng_set_png_buffer(ctx.get(), data, size) != 0) return false;
    spng_ihdr ihdr;
    if (spng_get_ihdr(ctx.get(), &ihdr) != 0 || !sizeAllowed(ihdr.width, ihdr.height)) return false;
    size_t bytes = 0;
    if (spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &bytes) != 0 ||
        bytes != size_t(ihdr.width) * size_t(ihdr.height) * 4)
        return false;
    out.rgba.resize(bytes);
    if (spng_decode_image(ctx.get(), out.rgba.data(), bytes, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0) {
        out = Image{};
        return false;
    }
    out.width = int(ihdr.width);
    out.height = int(ihdr.height);
    uint8_t alphaAnd = 255;
    for (size_t i = 0; i < bytes; i += 4) {
        alphaAnd &= out.rgba[i + 3];
        if (bgra) std::swap(out.rgba[i], out.rgba[i + 2]);
    }
    opaque = alphaAnd == 255;
    return true;
}

}  // namespace png

namespace {

void storeBE32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

}  // namespace

bool sizeAllowed(int64_t width, int64_t height) {
    return width > 0 && height > 0 && width <= kMaxTextureSide && height <= kMaxTextureSide &&
           width * height <= kMaxTexturePixels;
}

bool readPngSize(const uint8_t* data, size_t size, int& w, int& h) {
    Header header;
    if (!readHeader(data, size, header) || !sizeAllowed(header.width, header.height)) return false;
    w = int(header.width);
    h = int(header.height);
    return true;
}

bool decodePixels(const uint8_t* data, size_t size, Image& out, bool bgra, bool& opaque) {
    out = Image{};
    Header header;
    // One bound for both decoders, before either allocates.
    if (!readHeader(data, size, header) || !sizeAllowed(header.width, header.height)) return false;
    if (decodeFastWith(data, size, header, out, bgra, opaque)) return true;
    return png::decodeLibspng(data, size, out, bgra, opaque);
}

bool decodePng(const uint8_t* data, size_t size, Image& out) {
    bool opaque = false;
    return decodePixels(data, size, out, false, opaque);
}

std::vector<uint8_t> encodePng(const Image& image) {
    std::vector<uint8_t> file;
    const size_t w = size_t(image.width), h = size_t(image.height);
    if (image.width <= 0 || image.height <= 0 || image.rgba.size() < w * h * 4) return file;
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
    if (!compressor) return file;
    constexpr size_t kHead = 8 + 25 + 8, kTail = 4 + 12;  // up to IDAT's data; its CRC and IEND
    const size_t bound = libdeflate_zlib_compress_bound(compressor.get(), rawSize);
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[kHead + bound + kTail]);  // not zeroed: all written
    uint8_t* out = buffer.get();
    const size_t zsize = libdeflate_zlib_compress(compressor.get(), raw.get(), rawSize, out + kHead, bound);
    if (zsize == 0) return file;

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
    file.assign(out, out + kHead + zsize + kTail);
    return file;
}

bool writePng(const Image& image, const std::string& path) {
    const std::vector<uint8_t> bytes = encodePng(image);
    if (bytes.empty()) {
        Log::write(kMisuseSeverity, kTag, "cannot save %s: empty picture", path.c_str());
        return false;
    }
    return files::writeAtomically(path, bytes.data(), bytes.size());  // logs its own line on failure
}

}  // namespace engine::image

namespace engine {

bool readImageFile(const std::string& path, Image& out) {
    out = Image{};
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok && image::decodePng(bytes.data(), bytes.size(), out);
}

}  // namespace engine
