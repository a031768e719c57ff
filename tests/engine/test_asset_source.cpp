// The asset sources: a directory and the app package (a zip with `assets/`
// entries, stored or deflated), damaged packages and entries, and the readers
// that go through FileUtils::readAsset.
#include <dirent.h>
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>
#include <zip.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/base/Assets.h"
#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"
#include "engine/scene/Particles.h"

namespace {

namespace fs = std::filesystem;
using engine::AssetSource;
using engine::PackageAssetSource;
using Status = AssetSource::Status;

// One zip member for writeZip to write. With deflate false the bytes go into the archive
// unchanged.
struct Entry {
    std::string name;  // inside the zip
    std::string bytes;
    bool deflate;
};

// Appends the running index after each copy so the copies differ: repeat("ab", 3) gives
// "ab0ab1ab2". A read that returned the wrong part of an entry would therefore not compare equal.
std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s + std::to_string(i);
    return out;
}

// Writes a zip with libzip's writer.
void writeZip(const std::string& path, const std::vector<Entry>& entries) {
    int err = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    // The ASSERT_ macros return without a value on failure, which is why this helper is void. They
    // leave only writeZip, not the test that called it.
    ASSERT_NE(z, nullptr) << "zip_open " << err;
    for (const Entry& e : entries) {
        // The final 0 means libzip neither copies nor frees the buffer. It reads the bytes later,
        // in zip_close, so the entries must stay alive and unchanged until then. A temporary list
        // passed in the call lives long enough.
        zip_source_t* src = zip_source_buffer(z, e.bytes.data(), e.bytes.size(), 0);
        ASSERT_NE(src, nullptr);
        zip_int64_t idx = zip_file_add(z, e.name.c_str(), src, ZIP_FL_OVERWRITE);
        ASSERT_GE(idx, 0) << zip_strerror(z);
        ASSERT_EQ(zip_set_file_compression(z, zip_uint64_t(idx), e.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0), 0);
    }
    // The archive is compressed and written here, so a write error shows up in this result and not
    // in the calls above.
    ASSERT_EQ(zip_close(z), 0);
}

// Binary mode keeps the bytes exact. A file that cannot be opened gives an empty string.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary, destroyed at the end of the statement. The file is thus flushed and
// closed before a caller opens it, and any earlier content is replaced.
void spit(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Offset of an entry's data in the file, from its local header.
size_t dataOffset(const std::string& zip, const std::string& name) {
    for (size_t at = zip.find("PK\x03\x04"); at != std::string::npos; at = zip.find("PK\x03\x04", at + 4)) {
        auto u16 = [&](size_t o) { return size_t(uint8_t(zip[at + o])) | size_t(uint8_t(zip[at + o + 1])) << 8; };
        const size_t nameLen = u16(26), extraLen = u16(28);
        if (zip.compare(at + 30, nameLen, name) == 0) return at + 30 + nameLen + extraLen;
    }
    return std::string::npos;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
}  // namespace
// The sanitizer's own allocator, which malloc's figures do not see (GCC ships
// no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
namespace {
size_t liveHeapBytes() { return __sanitizer_get_current_allocated_bytes(); }
#else
size_t liveHeapBytes() {
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}
#endif

int openDescriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (const dirent* e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

// A package with as many entries as the game's, so that an open one holds
// a directory worth measuring; "which.txt" says which file it is.
std::vector<Entry> largePackage(const std::string& which) {
    std::vector<Entry> entries{{"assets/which.txt", which, false}};
    for (int i = 0; i < 550; ++i)
        entries.push_back({"assets/pictures/a-rather-long-asset-name-like-the-game-has-" + std::to_string(i) + ".png",
                           "x", false});
    return entries;
}

// Gives each test an empty directory of its own and puts the global assets directory back
// afterwards. The process id and test name in the path keep parallel runs apart.
class AssetSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("asset_source_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left; removing a path that
        // does not exist is no error.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        saved_ = engine::FileUtils::assetsDir();
        engine::Log::startCapture();
    }
    void TearDown() override {
        engine::Log::takeCaptured();
        // Setting a directory also takes a package out of use, so a test that called usePackage
        // does not affect the next one.
        engine::FileUtils::setAssetsDir(saved_);
        fs::remove_all(dir_);
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Counts lines that contain the text, not occurrences within a line. Taking the captured lines
    // removes them from the log, so they are gathered in log_ and a second call with another text
    // still sees them. Clear log_ to count afresh.
    int logged(const std::string& part) {
        for (auto& e : engine::Log::takeCaptured()) log_.push_back(e.text);
        int n = 0;
        for (auto& line : log_) n += line.find(part) != std::string::npos;
        return n;
    }
    // A small package: a stored and a deflated picture-like entry, a file
    // outside assets/, and a nested name.
    std::vector<Entry> sample() const {
        // The first test refers to entries 0 and 1 by index, so the stored and the deflated one
        // must stay in front. They come to 4690 and 55890 bytes: for the first, 300 x 13
        // characters plus 790 digits.
        return {{"assets/stored.bin", repeat("stored-bytes ", 300), false},
                {"assets/deflated.bin", repeat("deflated-bytes ", 3000), true},
                {"assets/sub/dir/nested.txt", "nested", true},
                {"classes.dex", "not an asset", false},
                {"assets/empty.txt", "", false}};
    }
    fs::path dir_;
    std::string saved_;
    std::vector<std::string> log_;
};

TEST_F(AssetSourceTest, PackageServesStoredAndDeflatedEntriesUnderAssets) {
    const auto entries = sample();
    writeZip(path("app.apk"), entries);
    auto pkg = PackageAssetSource::open(path("app.apk"));
    ASSERT_NE(pkg, nullptr);
    struct Case {
        const char* name;
        Status status;
        std::string bytes;
    } cases[] = {
        {"stored.bin", Status::Ok, entries[0].bytes},
        {"deflated.bin", Status::Ok, entries[1].bytes},
        {"sub/dir/nested.txt", Status::Ok, "nested"},
        {"empty.txt", Status::Ok, ""},
        {"classes.dex", Status::Missing, ""},        // not below assets/
        {"assets/stored.bin", Status::Missing, ""},  // names are inside assets/
        {"nowhere.png", Status::Missing, ""},
        {"/etc/passwd", Status::Missing, ""},
        {"", Status::Missing, ""},
    };
    for (const Case& c : cases) {
        // Starts with stale bytes, so the comparison below proves that read replaces the old
        // content, and empties it when the entry is missing.
        std::vector<uint8_t> out{1, 2, 3};
        EXPECT_EQ(pkg->read(c.name, out), c.status) << c.name;
        EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes) << c.name;
        EXPECT_EQ(pkg->exists(c.name), c.status == Status::Ok) << c.name;
    }
}

TEST_F(AssetSourceTest, PackagesThatCannotBeOpenedGiveOneLineEach) {
    writeZip(path("good.apk"), sample());
    const std::string good = slurp(path("good.apk"));
    // The record that locates a zip's directory sits at the very end of the file, so half a file
    // has lost it.
    spit(path("truncated.apk"), good.substr(0, good.size() / 2));
    spit(path("text.apk"), "this is not a zip file at all, just some text\n");
    spit(path("empty.apk"), "");
    fs::create_directories(path("dir.apk"));
    for (const char* name : {"truncated.apk", "text.apk", "empty.apk", "dir.apk", "absent.apk"}) {
        // Forgets the lines of the previous name, so the count of one applies to this package
        // alone.
        log_.clear();
        EXPECT_EQ(PackageAssetSource::open(path(name)), nullptr) << name;
        EXPECT_EQ(logged("cannot open the app package " + path(name)), 1) << name;
    }
}

TEST_F(AssetSourceTest, DamagedEntriesAreReportedNotReturned) {
    // Bytes the compressor cannot shrink much and that are not all alike, so a
    // flipped byte lands in real data.
    std::string noisy;
    // A fixed seed makes the same bytes on every run. The unsigned arithmetic wraps at 32 bits by
    // definition, and the shift skips the low bits, which repeat with short periods. The first
    // step gives x = 3554416254; x >> 16 is 54236, a multiple of 7, so the first character is 'a'.
    uint32_t x = 12345;
    for (int i = 0; i < 20000; ++i) {
        x = x * 1103515245u + 12345u;
        noisy += char('a' + (x >> 16) % 7);
    }
    writeZip(path("app.apk"), {{"assets/a.bin", noisy, false}, {"assets/b.bin", noisy, true}, {"assets/ok.txt", "fine", true}});
    std::string zip = slurp(path("app.apk"));
    for (const char* entry : {"assets/a.bin", "assets/b.bin"}) {
        const size_t at = dataOffset(zip, entry);
        ASSERT_NE(at, std::string::npos) << entry;
        // Byte 100 is well inside both entries' data. XOR with a non-zero value is sure to change
        // it ('a' becomes ';') and keeps the length, so the offsets in the zip directory still
        // hold.
        zip[at + 100] = char(zip[at + 100] ^ 0x5A);
    }
    spit(path("damaged.apk"), zip);
    auto pkg = PackageAssetSource::open(path("damaged.apk"));
    ASSERT_NE(pkg, nullptr) << "only entry data is damaged: the directory is intact";
    std::vector<uint8_t> out;
    EXPECT_EQ(pkg->read("a.bin", out), Status::Damaged) << "stored entry: the CRC must catch it";
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(pkg->read("b.bin", out), Status::Damaged) << "deflated entry";
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(pkg->read("ok.txt", out), Status::Ok) << "the other entries still read";
    EXPECT_EQ(std::string(out.begin(), out.end()), "fine");
}

TEST_F(AssetSourceTest, AnEntryClaimingMoreThanTheBoundIsNotInflated) {
    writeZip(path("app.apk"), {{"assets/big.bin", std::string(4096, 'z'), true}});
    std::string zip = slurp(path("app.apk"));
    // Forge the uncompressed size (offset 22 in the local header, 24 in the
    // central one) to 3 GB in both, so the directory stays consistent.
    const uint32_t forged = 3u << 30;
    auto put32 = [&](size_t at) {
        // Lowest byte first, as zip stores it: 0xC0000000 is written as 00 00 00 C0.
        for (int i = 0; i < 4; ++i) zip[at + i] = char((forged >> (8 * i)) & 0xFF);
    };
    // The archive has a single entry, so the first signature of each kind belongs to it.
    const size_t local = zip.find("PK\x03\x04"), central = zip.find("PK\x01\x02");
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    put32(local + 22);
    put32(central + 24);
    spit(path("forged.apk"), zip);
    auto pkg = PackageAssetSource::open(path("forged.apk"));
    ASSERT_NE(pkg, nullptr);
    std::vector<uint8_t> out;
    // The compressed data is untouched and really holds 4096 bytes, so this status has to come
    // from the claimed size.
    EXPECT_EQ(pkg->read("big.bin", out), Status::TooLarge);
    EXPECT_TRUE(out.empty());
}

TEST_F(AssetSourceTest, DirectorySourceReadsFilesOnly) {
    fs::create_directories(dir_ / "assets" / "sub");
    spit(path("assets/a.txt"), "alpha");
    spit(path("assets/sub/b.txt"), "beta");
    fs::create_directories(dir_ / "assets" / "folder.png");
    // Opening a FIFO for reading normally waits for a writer. The source has to find out that this
    // is not a regular file before it opens it, or the test hangs.
    ASSERT_EQ(::mkfifo(path("assets/fifo.plist").c_str(), 0600), 0);
    engine::DirectoryAssetSource source(path("assets"));  // no trailing slash
    std::vector<uint8_t> out;
    EXPECT_EQ(source.read("a.txt", out), Status::Ok);
    EXPECT_EQ(std::string(out.begin(), out.end()), "alpha");
    EXPECT_EQ(source.read("sub/b.txt", out), Status::Ok);
    EXPECT_EQ(source.read(path("assets/a.txt"), out), Status::Ok) << "absolute names";
    for (const char* name : {"folder.png", "fifo.plist", "nothing", ""}) {
        EXPECT_EQ(source.read(name, out), Status::Missing) << name << " (a FIFO must not block)";
        EXPECT_FALSE(source.exists(name)) << name;
    }
    // The directory was given without a slash, so the separator must have been added.
    EXPECT_EQ(source.filePath("a.txt"), path("assets/") + "a.txt");
}

TEST_F(AssetSourceTest, ReadersGoThroughThePackage) {
    const std::string plist =
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>maxParticles</key><real>7</real>"
        "<key>duration</key><real>-1</real><key>particleLifespan</key><real>1</real></dict></plist>";
    writeZip(path("app.apk"), {{"assets/fx.plist", plist, true}, {"assets/cfg.txt", "k=v\n", false}});
    // Switches the source for the whole process: from here on the FileUtils and particle calls are
    // answered from the zip.
    ASSERT_TRUE(engine::assets::usePackage(path("app.apk")));
    EXPECT_TRUE(engine::assets::packageInUse());
    std::vector<uint8_t> out;
    EXPECT_TRUE(engine::FileUtils::readAsset("cfg.txt", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "k=v\n");
    EXPECT_TRUE(engine::FileUtils::assetExists("fx.plist"));
    EXPECT_EQ(engine::FileUtils::assetPath("fx.plist"), "") << "package entries have no file path";
    engine::ParticleDefinition def = engine::loadParticleDefinition("fx.plist");
    EXPECT_TRUE(def.valid);
    EXPECT_EQ(def.maxParticles, 7);
    EXPECT_FALSE(engine::loadParticleDefinition("absent.plist").valid);
    EXPECT_EQ(logged("particle file absent.plist: missing file"), 1);

    // A package that cannot be opened keeps the source in use.
    spit(path("bad.apk"), "garbage");
    EXPECT_FALSE(engine::assets::usePackage(path("bad.apk")));
    EXPECT_TRUE(engine::FileUtils::readAsset("cfg.txt", out));
    // A directory set afterwards takes over again.
    engine::FileUtils::setAssetsDir(dir_.string());
    EXPECT_FALSE(engine::assets::packageInUse());
    EXPECT_FALSE(engine::FileUtils::readAsset("cfg.txt", out));
}

// The shell gives the package in every onCreate (every rotation): the file in
// use keeps its source, another one replaces it, and the one replaced is
// closed. Thousands of calls leave one descriptor and one directory.
TEST_F(AssetSourceTest, RepeatedPackagePathsKeepOnePackageOpen) {
    writeZip(path("a.apk"), largePackage("a"));
    writeZip(path("b.apk"), largePackage("b"));
    fs::create_symlink(path("a.apk"), path("link-to-a.apk"));
    auto which = [] {
        std::vector<uint8_t> out;
        return engine::FileUtils::readAsset("which.txt", out) ? std::string(out.begin(), out.end()) : "(none)";
    };
    ASSERT_TRUE(engine::assets::usePackage(path("a.apk")));
    const int fds = openDescriptors();
    const size_t heap = liveHeapBytes();

    const AssetSource* first = engine::assets::source().get();
    ASSERT_TRUE(engine::assets::usePackage(path("a.apk")));
    ASSERT_TRUE(engine::assets::usePackage(path("link-to-a.apk")));
    EXPECT_EQ(engine::assets::source().get(), first) << "the same file given again keeps the open source";
    EXPECT_EQ(openDescriptors(), fds);

    for (int i = 0; i < 1000; ++i) {
        const char* name = i % 4 == 3 ? "b.apk" : "a.apk";
        ASSERT_TRUE(engine::assets::usePackage(path(name))) << i;
        ASSERT_EQ(which(), name[0] == 'b' ? "b" : "a") << i;
        engine::Log::takeCaptured();  // the log's lines are not the package's memory
    }
    EXPECT_LE(openDescriptors(), fds) << "a replaced package stays open";
    EXPECT_LT(liveHeapBytes(), heap + (512u << 10)) << "replaced packages keep their directories";

    // Written anew under the same name (an update of the app): another file.
    writeZip(path("b.apk"), largePackage("b, updated"));
    ASSERT_TRUE(engine::assets::usePackage(path("b.apk")));
    EXPECT_EQ(which(), "b, updated");
    EXPECT_LE(openDescriptors(), fds);
}

// A read that holds the source while another thread replaces it finishes on
// the old package, which is closed when the read lets go of it.
TEST_F(AssetSourceTest, AReplacedPackageIsClosedOnceNoReadUsesIt) {
    writeZip(path("a.apk"), largePackage("a"));
    writeZip(path("b.apk"), largePackage("b"));
    ASSERT_TRUE(engine::assets::usePackage(path("a.apk")));
    const int fds = openDescriptors();
    std::shared_ptr<AssetSource> reading = engine::assets::source();
    std::weak_ptr<AssetSource> old = reading;
    std::thread([&] { EXPECT_TRUE(engine::assets::usePackage(path("b.apk"))); }).join();
    EXPECT_EQ(openDescriptors(), fds + 1) << "both open while the read goes on";
    std::vector<uint8_t> out;
    EXPECT_EQ(reading->read("which.txt", out), Status::Ok);
    EXPECT_EQ(std::string(out.begin(), out.end()), "a");
    reading.reset();
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(openDescriptors(), fds);
    EXPECT_TRUE(engine::FileUtils::readAsset("which.txt", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "b");
}

// Readers on one thread, the package replaced again and again on another
// (the shell's UI thread): every read gets a whole entry of one package or
// the other, and nothing is read from a closed one (ASan, TSan).
TEST_F(AssetSourceTest, ReadsGoOnWhilePackagesAreReplaced) {
    writeZip(path("a.apk"), largePackage("a"));
    writeZip(path("b.apk"), largePackage("b"));
    ASSERT_TRUE(engine::assets::usePackage(path("a.apk")));
    const int fds = openDescriptors();
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, wrong{0};
    std::thread reader([&] {
        std::vector<uint8_t> out;
        while (!done) {
            const bool ok = engine::FileUtils::readAsset("which.txt", out);
            const std::string got(out.begin(), out.end());
            if (!ok || (got != "a" && got != "b")) ++wrong;
            engine::FileUtils::assetExists("pictures/a-rather-long-asset-name-like-the-game-has-7.png");
            ++reads;
        }
    });
    for (int i = 0; i < 300; ++i) EXPECT_TRUE(engine::assets::usePackage(path(i % 2 ? "a.apk" : "b.apk")));
    while (reads < 100) std::this_thread::yield();
    done = true;
    reader.join();
    EXPECT_EQ(wrong, 0);
    EXPECT_LE(openDescriptors(), fds);
}

// A NUL in the Java string would end the path early in the C library, and
// another file would be opened: refused with its line, the source kept.
TEST_F(AssetSourceTest, APackagePathHoldingANulIsRefused) {
    writeZip(path("app.apk"), sample());
    writeZip(path("other.apk"), {{"assets/only-here.txt", "x", false}});
    ASSERT_TRUE(engine::assets::usePackage(path("other.apk")));
    log_.clear();
    EXPECT_FALSE(engine::assets::usePackage(path("app.apk") + std::string("\0.old", 5)));
    EXPECT_EQ(logged("cannot open the app package " + path("app.apk") + "\\0.old: the path holds a NUL character"), 1);
    EXPECT_TRUE(engine::FileUtils::assetExists("only-here.txt")) << "the package in use stays";
    EXPECT_FALSE(engine::FileUtils::assetExists("stored.bin"));
}

// What the launch says when no package is in use: none given, or the last one
// given could not be opened.
TEST_F(AssetSourceTest, APackageThatCouldNotBeOpenedIsRemembered) {
    writeZip(path("app.apk"), sample());
    spit(path("bad.apk"), "garbage");
    engine::FileUtils::setAssetsDir(dir_.string());
    EXPECT_EQ(engine::assets::packageNotOpened(), "");
    EXPECT_FALSE(engine::assets::usePackage(path("bad.apk")));
    EXPECT_FALSE(engine::assets::packageInUse());
    EXPECT_EQ(engine::assets::packageNotOpened(), path("bad.apk"));
    EXPECT_TRUE(engine::assets::usePackage(path("app.apk")));
    EXPECT_EQ(engine::assets::packageNotOpened(), "") << "a package is in use";
    EXPECT_FALSE(engine::assets::usePackage(path("bad.apk")));
    EXPECT_EQ(engine::assets::packageNotOpened(), "") << "the package in use stays";
}

}  // namespace
