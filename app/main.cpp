// hidden-objects: the game in a desktop window (default) or headless, driven by
// a script (--headless). Both start the game the way a Java host does: a
// renderer initialisation, then frames.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "GameHost.h"
#include "ScreenRegistry.h"
#include "engine/director/Director.h"
#include "engine/host/Host.h"

namespace {

std::string executableDir() {
    std::error_code ec;
    // On Linux this link names the running program; if it cannot be read, the current directory
    // stands in.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return ".";
    return exe.parent_path().string();
}

bool hasOption(const std::vector<char*>& args, const char* name) {
    for (char* a : args) {
        // The prefix comparison lets --assets=DIR count as well as a separate --assets; any longer
        // word with the same beginning counts too.
        if (std::strcmp(a, name) == 0 || std::strncmp(a, name, std::strlen(name)) == 0) return true;
    }
    return false;
}

void usage() {
    std::fprintf(stderr,
                 "usage: hidden-objects [--headless] [--gallery] [--script FILE] [--surface WxH] [--assets DIR] "
                 "[--writable DIR] [--renderer gles|software] [--replay FILE]\n");
}

// --gallery: the game starts as usual, then the kit's widget gallery replaces
// the splash screen before its first frame.
class GalleryHost : public GameHost {
public:
    void surfaceCreated(int widthPixels, int heightPixels) override {
        // A surface can be created more than once; only the first may bring up the gallery, or a
        // later one would throw the user back to it. The base call comes before the switch because
        // it launches the game, whose splash scene is then replaced.
        bool first = !launched_;
        launched_ = true;
        GameHost::surfaceCreated(widthPixels, heightPixels);
        if (!first) return;
        // If no such screen is registered, the splash screen stays.
        if (screens::SceneFactory gallery = screens::find("WidgetGalleryScene"))
            engine::Director::shared().replaceScene(gallery());
    }

private:
    bool launched_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    bool gallery = false;
    std::vector<char*> args;
    args.push_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            headless = true;
        } else if (std::strcmp(argv[i], "--gallery") == 0) {
            gallery = true;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            usage();
            return 0;
        } else {
            args.push_back(argv[i]);
        }
    }

    engine::host::Options options;
    std::string error;
    if (!engine::host::parseOptions(static_cast<int>(args.size()), args.data(), options, error)) {
        std::fprintf(stderr, "hidden-objects: %s\n", error.c_str());
        usage();
        return 2;
    }
    if (!options.rest.empty()) {
        std::fprintf(stderr, "hidden-objects: unknown argument %s\n", options.rest.front().c_str());
        usage();
        return 2;
    }
    if (!hasOption(args, "--assets")) options.assets = executableDir() + "/Resources";
    // A record's stored values are written where the replay keeps its settings:
    // never over the progress this machine's own game keeps in the default place.
    if (options.replay && !hasOption(args, "--writable")) {
        std::string dir = (std::filesystem::temp_directory_path() / "hidden-objects-replay-XXXXXX").string();
        if (!::mkdtemp(dir.data())) {
            std::fprintf(stderr, "hidden-objects: cannot make a directory for the replay's settings: %s\n",
                         std::strerror(errno));
            return 2;
        }
        options.writable = dir;
        std::fprintf(stderr, "hidden-objects: the replay's settings are kept in %s (--writable DIR to choose)\n",
                     dir.c_str());
    }
    std::error_code ec;
    std::filesystem::create_directories(options.writable, ec);
    if (ec) {
        std::fprintf(stderr, "hidden-objects: cannot create %s: %s\n", options.writable.c_str(), ec.message().c_str());
        return 2;
    }

    GameHost plain;
    GalleryHost withGallery;
    GameHost& game = gallery ? withGallery : plain;
    // A device's session record plays in the headless host.
    if (options.replay) headless = true;
    return headless ? engine::host::runHeadless(options, game) : engine::host::runDesktop(options, game);
}
