// Where asset files come from: a directory (desktop, headless, tests) or the
// app package, a zip whose `assets/` entries are the assets (a device). Every
// reader of asset bytes goes through FileUtils::readAsset, which asks the
// source in use; nothing else opens asset files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AssetSource {
public:
    enum class Status { Ok, Missing, Damaged, TooLarge };
    virtual ~AssetSource() = default;
    // The bytes of an asset by name (out emptied on failure). Logs nothing: the
    // reader logs its usual "missing file" line.
    virtual Status read(const std::string& name, std::vector<uint8_t>& out) = 0;
    virtual bool exists(const std::string& name) = 0;
    // A file system path for the asset when it is a plain file, else "".
    virtual std::string filePath(const std::string& name) { return ""; }
    // For log lines: "directory Resources/", "package /data/app/x.apk".
    virtual std::string describe() const = 0;
};

// Assets as files below a directory. Names starting with '/' are taken as
// absolute paths (tools hand such names in).
class DirectoryAssetSource final : public AssetSource {
public:
    explicit DirectoryAssetSource(std::string dir);
    Status read(const std::string& name, std::vector<uint8_t>& out) override;
    bool exists(const std::string& name) override;
    std::string filePath(const std::string& name) override;
    std::string describe() const override { return "directory " + dir_; }
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;  // ends with '/' unless empty
};

// Assets as the `assets/` entries of a zip (an APK), stored or deflated.
// open() fails (and logs one line) when the file is missing or not a readable
// zip; reads are serialised (the zip handle is not thread-safe). The package
// stays open (one descriptor, its directory in memory) until the source is
// destroyed.
class PackageAssetSource final : public AssetSource {
public:
    // What one entry may inflate to: far above any asset of the game, far
    // below what a forged size field could make a device allocate.
    static constexpr uint64_t kMaxEntryBytes = 64ull << 20;

    // Which file a path names, and as it was: a package rewritten in place
    // (another size or time) counts as another file.
    struct FileIdentity {
        uint64_t device = 0, inode = 0, size = 0;
        int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    // False for a path that names no regular file or holds a NUL.
    static bool identify(const std::string& path, FileIdentity& out);

    static std::unique_ptr<PackageAssetSource> open(const std::string& packagePath);
    ~PackageAssetSource() override;
    Status read(const std::string& name, std::vector<uint8_t>& out) override;
    bool exists(const std::string& name) override;
    std::string describe() const override { return "package " + path_; }
    const FileIdentity& identity() const { return identity_; }

private:
    struct Impl;
    PackageAssetSource(std::unique_ptr<Impl> impl, std::string path, FileIdentity identity);
    std::unique_ptr<Impl> impl_;
    std::string path_;
    FileIdentity identity_;
};

namespace assets {
// The source in use; a directory "Resources/" until a host or the Java shell
// sets another. A reader keeps what it was given for the length of its read:
// a source replaced meanwhile is destroyed (its package closed) when the last
// reader lets go of it, on that reader's thread.
std::shared_ptr<AssetSource> source();
void setSource(std::unique_ptr<AssetSource> source);
// Opens the package and makes it the source. The file in use already, given
// again (the shell does so in every onCreate), keeps the open source. When it
// cannot be opened, logs one line and keeps the current source, so the game
// still runs (with placeholders for what it cannot find). Returns whether the
// package is used.
bool usePackage(const std::string& packagePath);
bool packageInUse();
// The path last given to usePackage that could not be opened, while no
// package is in use; "" when none was given or one is in use.
std::string packageNotOpened();
}  // namespace assets

}  // namespace engine
