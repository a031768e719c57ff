// Asset sources: a directory, or the `assets/` entries of the app package
// read through libzip.
#include "engine/base/Assets.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "engine/base/Log.h"

namespace engine {

namespace {
constexpr const char* kTag = "assets";
// Directory assets are read whole as well; the same bound keeps a stray
// device file or a huge file from being pulled into memory.
constexpr uint64_t kMaxFileBytes = PackageAssetSource::kMaxEntryBytes;

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

bool isRegularFile(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// For log lines: a NUL shown as \0 instead of ending the text.
std::string visibleNuls(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\0') out += "\\0";
        else out += c;
    }
    return out;
}
}  // namespace

// ------------------------------------------------------------------ directory

DirectoryAssetSource::DirectoryAssetSource(std::string dir) : dir_(withSlash(std::move(dir))) {}

std::string DirectoryAssetSource::filePath(const std::string& name) {
    if (name.empty()) return "";
    const std::string path = name[0] == '/' ? name : dir_ + name;
    return isRegularFile(path) ? path : "";
}

bool DirectoryAssetSource::exists(const std::string& name) { return !filePath(name).empty(); }

AssetSource::Status DirectoryAssetSource::read(const std::string& name, std::vector<uint8_t>& out) {
    out.clear();
    const std::string path = filePath(name);
    if (path.empty()) return Status::Missing;
    // Non-blocking: a FIFO put where an asset was expected must not hang the game.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return Status::Missing;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Status::Missing;
    }
    if (uint64_t(st.st_size) > kMaxFileBytes) {
        ::close(fd);
        return Status::TooLarge;
    }
    out.resize(size_t(st.st_size));
    size_t got = 0;
    bool ok = true;
    while (ok) {
        if (got == out.size()) out.resize(out.size() + 4096);  // the file grew: read on, bounded
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        got += size_t(n);
        if (got > kMaxFileBytes) {
            ::close(fd);
            out.clear();
            return Status::TooLarge;
        }
    }
    ::close(fd);
    if (!ok) {
        out.clear();
        return Status::Damaged;
    }
    out.resize(got);
    return Status::Ok;
}

// ------------------------------------------------------------------ package

struct PackageAssetSource::Impl {
    zip_t* zip = nullptr;
    std::mutex mutex;
    ~Impl() {
        if (zip) zip_discard(zip);  // read only: nothing to write back; closes the descriptor
    }
};

PackageAssetSource::PackageAssetSource(std::unique_ptr<Impl> impl, std::string path, FileIdentity identity)
    : impl_(std::move(impl)), path_(std::move(path)), identity_(identity) {}

PackageAssetSource::~PackageAssetSource() = default;

bool PackageAssetSource::identify(const std::string& path, FileIdentity& out) {
    struct stat st;
    if (path.empty() || path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0 ||
        !S_ISREG(st.st_mode))
        return false;
    out.device = uint64_t(st.st_dev);
    out.inode = uint64_t(st.st_ino);
    out.size = uint64_t(st.st_size);
    out.modifiedSeconds = int64_t(st.st_mtim.tv_sec);
    out.modifiedNanoseconds = int64_t(st.st_mtim.tv_nsec);
    return true;
}

std::unique_ptr<PackageAssetSource> PackageAssetSource::open(const std::string& packagePath) {
    if (packagePath.empty()) {
        Log::write(kBadInputSeverity, kTag, "cannot open the app package: no path given");
        return nullptr;
    }
    if (packagePath.find('\0') != std::string::npos) {
        // The C library would end the path at the NUL and open another file.
        Log::write(kBadInputSeverity, kTag, "cannot open the app package %s: the path holds a NUL character",
                   visibleNuls(packagePath).c_str());
        return nullptr;
    }
    // Taken before the zip opens it: a file replaced in between is then only
    // opened once more when given again, never taken for the one in use.
    FileIdentity identity;
    if (!identify(packagePath, identity)) {
        Log::write(kBadInputSeverity, kTag, "cannot open the app package %s: not a readable file", packagePath.c_str());
        return nullptr;
    }
    int code = 0;
    // ZIP_CHECKCONS: a truncated or patched central directory fails here,
    // once, instead of on every asset.
    zip_t* z = zip_open(packagePath.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!z) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        Log::write(kBadInputSeverity, kTag, "cannot open the app package %s: %s", packagePath.c_str(),
                   zip_error_strerror(&error));
        zip_error_fini(&error);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->zip = z;
    return std::unique_ptr<PackageAssetSource>(new PackageAssetSource(std::move(impl), packagePath, identity));
}

namespace {
bool entryName(const std::string& name, std::string& entry) {
    if (name.empty() || name[0] == '/') return false;
    entry = "assets/" + name;
    return true;
}
}  // namespace

bool PackageAssetSource::exists(const std::string& name) {
    std::string entry;
    if (!entryName(name, entry)) return false;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return zip_name_locate(impl_->zip, entry.c_str(), 0) >= 0;
}

AssetSource::Status PackageAssetSource::read(const std::string& name, std::vector<uint8_t>& out) {
    out.clear();
    std::string entry;
    if (!entryName(name, entry)) return Status::Missing;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat(impl_->zip, entry.c_str(), 0, &st) != 0) return Status::Missing;
    if (!(st.valid & ZIP_STAT_SIZE)) return Status::Damaged;
    if (st.size > kMaxEntryBytes) return Status::TooLarge;
    zip_file_t* f = zip_fopen_index(impl_->zip, st.index, 0);
    if (!f) return Status::Damaged;
    // One byte more than the entry claims: reading to the end makes libzip
    // check the CRC, and an entry that inflates past its size is caught.
    out.resize(size_t(st.size) + 1);
    size_t got = 0;
    bool ok = true;
    while (got < out.size()) {
        const zip_int64_t n = zip_fread(f, out.data() + got, out.size() - got);
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0) break;
        got += size_t(n);
    }
    zip_fclose(f);
    if (!ok || got != size_t(st.size)) {
        out.clear();
        return Status::Damaged;
    }
    out.resize(got);
    return Status::Ok;
}

// ------------------------------------------------------------------ the source in use

namespace assets {

namespace {
struct Current {
    std::mutex mutex;
    std::shared_ptr<AssetSource> source = std::make_shared<DirectoryAssetSource>("Resources/");
    PackageAssetSource* package = nullptr;  // the source, when it is a package
    std::string notOpened;                 // the last package that could not be opened
};
Current& current() {
    static Current* c = new Current();  // never destroyed: readers may run at exit
    return *c;
}
}  // namespace

std::shared_ptr<AssetSource> source() {
    Current& c = current();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.source;
}

void setSource(std::unique_ptr<AssetSource> s) {
    if (!s) return;
    Current& c = current();
    std::shared_ptr<AssetSource> old;  // let go of after the lock: its last reader may be this thread
    std::lock_guard<std::mutex> lock(c.mutex);
    old = std::move(c.source);
    c.package = dynamic_cast<PackageAssetSource*>(s.get());
    c.notOpened.clear();
    c.source = std::move(s);
}

bool usePackage(const std::string& packagePath) {
    Current& c = current();
    PackageAssetSource::FileIdentity identity;
    if (PackageAssetSource::identify(packagePath, identity)) {
        std::lock_guard<std::mutex> lock(c.mutex);
        if (c.package && c.package->identity() == identity) {
            ENGINE_LOG("assets from the package %s, open already", packagePath.c_str());
            return true;
        }
    }
    auto package = PackageAssetSource::open(packagePath);
    if (!package) {
        std::lock_guard<std::mutex> lock(c.mutex);
        c.notOpened = packagePath.empty() ? "(no path)" : visibleNuls(packagePath);
        return false;
    }
    ENGINE_LOG("assets from the package %s", packagePath.c_str());
    setSource(std::move(package));
    return true;
}

bool packageInUse() {
    Current& c = current();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.package != nullptr;
}

std::string packageNotOpened() {
    Current& c = current();
    std::lock_guard<std::mutex> lock(c.mutex);
    return c.package ? std::string() : c.notOpened;
}

}  // namespace assets

}  // namespace engine
