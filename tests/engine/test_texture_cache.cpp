// Texture cache, file lookup, the null renderer's PNG reading and writing.
#include <cstdio>
#include <fstream>

#include "engine/base/FileUtils.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/render/image/Image.h"
#include "engine/render/image/PngDecoders.h"
#include "engine/scene/Sprite.h"
#include "scene_fixture.h"

namespace scenetest {
namespace {

// Gives each test a fresh assets directory holding two real PNGs. The tests then write further
// files into it by appending a name to assets_. The log helpers and the renderer used below come
// from the base fixture, so its SetUp has to run first.
class TextureCacheTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        assets_ = useTempAssets();
        // Both pictures are non-square and differ in size, so swapped sides or mixed-up files
        // would show in the expectations.
        ASSERT_TRUE(writePng(assets_ + "a.png", 20, 10));
        ASSERT_TRUE(writePng(assets_ + "b.png", 3, 7));
    }
    // Ends with a slash: file names are appended to it directly.
    std::string assets_;
};

TEST_F(TextureCacheTest, FileLookupFindsAssetsOnly) {
    EXPECT_EQ(FileUtils::assetPath("a.png"), assets_ + "a.png");
    EXPECT_EQ(FileUtils::assetPath("nope.png"), "");
    EXPECT_EQ(FileUtils::assetPath(""), "");
    EXPECT_EQ(FileUtils::assetPath(assets_ + "b.png"), assets_ + "b.png") << "absolute paths are taken as they are";
    // The directory may be given with or without its final slash; the path that comes back is the
    // same.
    FileUtils::setAssetsDir(assets_.substr(0, assets_.size() - 1));  // without the slash
    EXPECT_EQ(FileUtils::assetPath("a.png"), assets_ + "a.png");
}

TEST_F(TextureCacheTest, PngSizeComesFromTheHeaderAndBadFilesAreRefused) {
    int w = 0, h = 0;
    ASSERT_TRUE(readPngSize(assets_ + "a.png", w, h));
    EXPECT_EQ(w, 20);
    EXPECT_EQ(h, 10);

    struct Bad { const char* name; std::string bytes; };
    // Strings holding NUL bytes are built with an explicit length, since a plain literal would
    // stop at the first NUL. short.png is the 8-byte signature alone. zero.png is 24 bytes:
    // signature, chunk length 13, "IHDR", width 0 and height 5, so it reaches the size fields and
    // is refused for the zero width.
    const Bad bad[] = {
        {"empty.png", ""},
        {"text.png", "this is not a picture at all, just text"},
        {"short.png", std::string("\x89PNG\r\n\x1a\n", 8)},
        {"zero.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\0\0\0\0\x05", 24)},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read back.
        std::ofstream(assets_ + b.name, std::ios::binary) << b.bytes;
        EXPECT_FALSE(readPngSize(assets_ + b.name, w, h));
        // The renderer reports failure as null; turning that into a placeholder is the cache's
        // part.
        EXPECT_EQ(renderer.createTextureFromFile(assets_ + b.name), nullptr);
    }
    EXPECT_FALSE(readPngSize(assets_ + "absent.png", w, h));
}

TEST_F(TextureCacheTest, AddImageCachesByNameAndCountsBytes) {
    TextureCache& cache = TextureCache::shared();
    Texture* a = cache.addImage("a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->width(), 20);
    EXPECT_EQ(a->height(), 10);
    EXPECT_FALSE(a->isPlaceholder);
    // The key is the name as requested, not the full path it was found at.
    EXPECT_EQ(a->key, "a.png");
    EXPECT_EQ(cache.addImage("a.png"), a) << "the second request is served from the cache";
    EXPECT_EQ(cache.find("a.png"), a);
    EXPECT_EQ(cache.find("b.png"), nullptr);
    Texture* b = cache.addImage("b.png");
    EXPECT_EQ(cache.count(), 2u);
    // Four bytes a pixel: 20 * 10 * 4 + 3 * 7 * 4 = 800 + 84 = 884.
    EXPECT_EQ(cache.byteSize(), size_t(20 * 10 * 4 + 3 * 7 * 4));
    // Three requests were made but only two textures created, so the repeated one cost no load.
    EXPECT_EQ(renderer.stats().texturesCreated, 2);

    cache.remove("a.png");
    EXPECT_EQ(cache.find("a.png"), nullptr);
    EXPECT_EQ(cache.count(), 1u);
    EXPECT_EQ(cache.find("b.png"), b);
    // Removing a name the cache doesn't hold leaves the other entries alone.
    cache.remove("never-added.png");
    EXPECT_EQ(cache.count(), 1u);
}

TEST_F(TextureCacheTest, MissingFileLogsOnceAndGivesAPlaceholder) {
    TextureCache& cache = TextureCache::shared();
    Texture* t1 = cache.addImage("ghost.png");
    Texture* t2 = cache.addImage("ghost.png");
    ASSERT_NE(t1, nullptr);
    // The placeholder is cached under the missing name as well, which is why the second request
    // neither searches out a new texture nor logs again.
    EXPECT_EQ(t1, t2);
    EXPECT_TRUE(t1->isPlaceholder);
    EXPECT_EQ(t1->width(), 1);
    EXPECT_EQ(t1->height(), 1);
    EXPECT_EQ(logged("missing file: ghost.png"), 1);
    const auto& lines = logLines();
    for (const auto& e : lines)
        if (e.text == "missing file: ghost.png") { EXPECT_EQ(e.tag, "engine"); }
    // A file that exists but cannot be decoded counts as missing too.
    std::ofstream(assets_ + "broken.png") << "garbage";
    EXPECT_TRUE(cache.addImage("broken.png")->isPlaceholder);
    EXPECT_EQ(logged("missing file: broken.png"), 1);
}

// A PNG signature and an IHDR chunk (with its CRC) claiming w x h RGBA
// pixels, then a scrap of image data: what a damaged or hostile file looks like
// to a decoder that trusts the header.
std::string pngClaiming(uint32_t w, uint32_t h) {
    // Appends the value with its highest byte first, as PNG stores integers: 300 becomes 00 00 01
    // 2C.
    auto be32 = [](std::string& out, uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) out += char((v >> shift) & 0xFF);
    };
    // Bitwise CRC-32 as PNG chunks use it. 0u - (c & 1u) is all ones when the low bit is set and
    // zero otherwise, so the polynomial is applied without a branch.
    auto crc32 = [](const std::string& bytes) {
        uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : bytes) {
            c ^= b;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return c ^ 0xFFFFFFFFu;
    };
    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string ihdr = "IHDR";
    be32(ihdr, w);
    be32(ihdr, h);
    // The five bytes are bit depth, colour type, compression, filter and interlace. The length is
    // spelled out because three of them are NUL.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
    // 13 is the IHDR data alone: 4 for the width, 4 for the height and the 5 bytes above. The
    // length leaves out the chunk type, while the CRC covers type and data, so ihdr begins with
    // its type.
    be32(png, 13);
    png += ihdr;
    be32(png, crc32(ihdr));
    // Only the start of a zlib stream, and no IEND follows, so the header reads well but the
    // pixels can't be decoded.
    std::string idat = "IDAT" + std::string("\x78\x9c\x63\x60", 4);
    be32(png, 4);
    png += idat;
    be32(png, crc32(idat));
    return png;
}

// Pictures past the engine's bounds are refused from the header, before any
// decoder allocates for them (a 100000 x 100000 claim is 40 GB: under ASan the
// allocation alone aborts), with the usual line and placeholder.
TEST_F(TextureCacheTest, PicturesBeyondTheBoundsAreRefusedFromTheHeader) {
    struct Case { const char* name; uint32_t w, h; };
    // The last case guards the arithmetic: 2^31 * 2^31 * 4 is 2^64, which wraps to 0 in 64 bits,
    // and 2^31 doesn't fit a signed int. many.png passes a check on each side and fails only on
    // its 67,108,864 pixels.
    const Case beyond[] = {
        {"huge.png", 100000, 100000},
        {"wide.png", uint32_t(kMaxTextureSide) + 1, 1},
        {"tall.png", 1, uint32_t(kMaxTextureSide) + 1},
        {"many.png", 8192, 8192},  // within a side, four times the pixels allowed
        {"wrap.png", 0x80000000u, 0x80000000u},
    };
    TextureCache& cache = TextureCache::shared();
    for (const Case& c : beyond) {
        SCOPED_TRACE(c.name);
        std::ofstream(assets_ + c.name, std::ios::binary) << pngClaiming(c.w, c.h);
        int w = 0, h = 0;
        EXPECT_FALSE(readPngSize(assets_ + c.name, w, h));
        Texture* t = cache.addImage(c.name);
        ASSERT_NE(t, nullptr);
        EXPECT_TRUE(t->isPlaceholder);
        // A 1 x 1 placeholder at four bytes a pixel, whatever size the header claimed.
        EXPECT_EQ(t->byteSize(), 4u);
        EXPECT_EQ(logged(std::string("missing file: ") + c.name), 1);
    }
    // At the bound itself the header is taken (the picture is then decoded).
    std::ofstream(assets_ + "edge.png", std::ios::binary) << pngClaiming(uint32_t(kMaxTextureSide), 1);
    int w = 0, h = 0;
    // Only the header is read here, as the image data of this file is a fragment.
    EXPECT_TRUE(readPngSize(assets_ + "edge.png", w, h));
    EXPECT_EQ(w, kMaxTextureSide);
}

TEST_F(TextureCacheTest, RemoveUnusedKeepsTexturesSomethingHolds) {
    TextureCache& cache = TextureCache::shared();
    Sprite* holder = Sprite::create("a.png");
    // The test's own reference keeps the sprite, and through it the texture, alive until the
    // release at the end.
    holder->retain();
    cache.addImage("b.png");
    cache.removeUnused();
    EXPECT_NE(cache.find("a.png"), nullptr);
    // b.png had no holder but the cache, so removeUnused dropped it.
    EXPECT_EQ(cache.find("b.png"), nullptr);

    // removeAll drops the cache's reference; the sprite's texture lives on.
    Texture* held = holder->getTexture();
    cache.removeAll();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_EQ(held->retainCount(), 1u);
    EXPECT_EQ(held->width(), 20);
    // held is still alive here, so the new texture can't have been given the same address and the
    // comparison is meaningful.
    EXPECT_NE(cache.addImage("a.png"), held) << "a fresh load after removeAll";
    holder->release();
}

TEST_F(TextureCacheTest, DumpInfoListsEveryTextureAndTheTotal) {
    TextureCache& cache = TextureCache::shared();
    cache.addImage("a.png");
    cache.addImage("ghost.png");
    logLines();
    // Starts from an empty log so that the counts below come from dumpInfo alone.
    log_.clear();
    cache.dumpInfo();
    EXPECT_EQ(logged("\"a.png\"", false), 1);
    EXPECT_EQ(logged("\"ghost.png\"", false), 1);
    EXPECT_EQ(logged("(placeholder)", false), 1);
    // 20 * 10 * 4 bytes plus 4 for the placeholder is 804, less than one whole KB.
    EXPECT_EQ(logged("TextureCache: 2 textures, 0 KB"), 1);
}

TEST_F(TextureCacheTest, SavedPngHasAValidStructure) {
    // Checks the chunk CRCs and the pixel data of the encoder's output.
    std::string path = assets_ + "big.png";
    Image img;
    img.width = 300;
    img.height = 300;  // > 64 KiB of scanlines
    img.rgba.resize(size_t(300 * 300 * 4));
    // Stepping by 31 modulo 256 runs through every byte value and gives varied alpha (93 for the
    // first pixel), so lost or shifted bytes would show.
    for (size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = uint8_t(i * 31);
    ASSERT_TRUE(renderer.savePng(img, path));
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto be32 = [&](size_t at) {
        // Each char goes through uint8_t first; where char is signed, a byte such as 0x89 would
        // otherwise spread its sign bit over the upper bytes.
        return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
               (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
    };
    auto crc = [](const std::string& s, size_t at, size_t n) {
        uint32_t c = 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i) {
            c ^= uint8_t(s[at + i]);
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return ~c;
    };
    // Skips the 8-byte signature; chunks follow it.
    size_t at = 8;
    std::vector<std::string> types;
    std::string zdata;
    // 12 bytes is the smallest chunk: length, type and CRC with no data.
    while (at + 12 <= bytes.size()) {
        uint32_t len = be32(at);
        // Has to come before the CRC is read, since a wrong length would index past the end of the
        // string.
        ASSERT_LE(at + 12 + len, bytes.size());
        types.push_back(bytes.substr(at + 4, 4));
        EXPECT_EQ(be32(at + 8 + len), crc(bytes, at + 4, len + 4)) << "CRC of " << types.back();
        if (types.back() == "IDAT") zdata += bytes.substr(at + 8, len);
        at += 12 + len;
    }
    EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    // The pixel data: libspng alone (it checks the zlib stream and its
    // Adler-32 as well) gives back every pixel.
    Image back;
    // Starts as true so that the false expected at the end must have been set by the decoder.
    bool opaque = true;
    ASSERT_TRUE(image::png::decodeLibspng(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), back, false,
                                          opaque));
    ASSERT_EQ(back.width, 300);
    ASSERT_EQ(back.height, 300);
    EXPECT_EQ(back.rgba, img.rgba);
    EXPECT_FALSE(opaque);
}

}  // namespace
}  // namespace scenetest
