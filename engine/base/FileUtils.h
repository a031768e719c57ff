// Asset lookup by name, from whatever source is in use, and the directory the
// game may write to.
#pragma once

#include <string>
#include <vector>

namespace engine {

// Where assets come from and where the game may write (nowhere until the host
// sets a directory: on a device the working directory is not the app's).
// Assets come from the source of engine/base/Assets.h: a directory
// ("Resources/" by default, set by the host) or the app package (a device).
class FileUtils {
public:
    // Makes the directory the asset source.
    static void setAssetsDir(const std::string& dir);
    static void setWritableDir(const std::string& dir);
    // The last directory set (also while a package is the source).
    static const std::string& assetsDir();
    static const std::string& writableDir();
    // Full path of an asset that is a plain file, or "" when it does not exist
    // or lives in the package (read it with readAsset).
    static std::string assetPath(const std::string& name);
    static bool assetExists(const std::string& name);
    // THE way to read an asset: its bytes by name, from whatever source is in
    // use. False (out emptied) when it is missing, damaged or beyond the
    // source's bound; the caller logs its "missing file" line.
    static bool readAsset(const std::string& name, std::vector<uint8_t>& out);
    static bool exists(const std::string& path);
};

}  // namespace engine
