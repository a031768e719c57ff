/*
 * Keeps the asset and writable directories and passes asset lookups on to whichever source
 * assets::source() holds at that moment.
 */
#include "engine/base/FileUtils.h"

#include <sys/stat.h>

#include <memory>

#include "engine/base/Assets.h"

namespace engine {

namespace {
// Never destroyed, as every engine-wide value (engine/README.md, "Lifetimes").
std::string& assetsDirRef() {
    static auto* dir = new std::string("Resources/");
    return *dir;
}
std::string& writableDirRef() {
    static auto* dir = new std::string();  // none until the host gives one
    return *dir;
}
std::string withSlash(const std::string& dir) {
    // An empty path stays empty rather than becoming "/", the file system root.
    if (dir.empty() || dir.back() == '/') return dir;
    return dir + "/";
}
}  // namespace

void FileUtils::setAssetsDir(const std::string& dir) {
    assetsDirRef() = withSlash(dir);
    // Replaces whatever source is in use, an open package included.
    assets::setSource(std::make_unique<DirectoryAssetSource>(assetsDirRef()));
}
void FileUtils::setWritableDir(const std::string& dir) { writableDirRef() = withSlash(dir); }
const std::string& FileUtils::assetsDir() { return assetsDirRef(); }
const std::string& FileUtils::writableDir() { return writableDirRef(); }

bool FileUtils::exists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Empty when a package is the source, as its entries are not plain files.
std::string FileUtils::assetPath(const std::string& name) { return assets::source()->filePath(name); }

bool FileUtils::assetExists(const std::string& name) { return assets::source()->exists(name); }

bool FileUtils::readAsset(const std::string& name, std::vector<uint8_t>& out) {
    // Missing, damaged and too large all come back as false. The returned pointer keeps the source
    // alive until the read ends.
    return assets::source()->read(name, out) == AssetSource::Status::Ok;
}

}  // namespace engine
