// The two hosts: a headless one driven by a line-based script, and a desktop
// one with an SDL window and the mouse as touch. Both take a HostGame (as the
// device host does), which is how the application starts and what it adds to
// dumps and scripts.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Files.h"
#include "engine/director/HostGame.h"

namespace engine::host {

// A small JSON writer for one-line objects.
class Json {
public:
    Json& key(const std::string& k);
    Json& value(const std::string& s);
    Json& value(const char* s) { return value(std::string(s)); }
    Json& value(double d);        // shortest text that reads back the same; NaN and infinities as null
    Json& value(float f);         // shortest text of the float (0.91f gives 0.91)
    Json& value(int i);
    Json& value(long long i);
    Json& value(unsigned i) { return value((long long)i); }
    Json& value(bool b);
    Json& null();
    Json& raw(const std::string& json);  // an already encoded value
    Json& beginObject();
    Json& endObject();
    Json& beginArray();
    Json& endArray();
    const std::string& str() const { return out_; }
    static std::string quote(const std::string& s);  // JSON string literal, valid UTF-8 out

private:
    void comma();
    std::string out_;
    std::vector<bool> first_;
    bool afterKey_ = false;
};

struct Options {
    std::string script;      // --script FILE ("" = stdin)
    int surfaceWidth = 1280; // --surface WxH
    int surfaceHeight = 800;
    std::string assets = "Resources";  // --assets DIR
    std::string writable = "writable"; // --writable DIR
    std::string renderer;              // --renderer gles|software ("" = the host's own choice)
    bool replay = false;               // --replay FILE: a device's session record as the script
    std::vector<std::string> rest;     // arguments the host did not take
};
// Parses the host options; unknown ones go to rest. Returns false (with a
// message) for a bad value.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);

// One parsed script line.
struct Command {
    int line = 0;
    std::string name;
    std::vector<std::string> args;
};
// Splits a line into a command ("" name for blank lines and comments).
// Arguments are separated by spaces; the rest of the line after the command's
// fixed arguments is kept whole where a command takes text (java NAME TEXT).
Command parseLine(const std::string& line, int lineNumber);

// Longest script line the headless host takes, in bytes (without the newline).
inline constexpr size_t kMaxScriptLine = 1024 * 1024;

// Runs the script; returns the process exit code:
//   0  every line ran;
//   1  a line was rejected: each prints "error: line N: <why>" on stderr and is
//      skipped; a line longer than kMaxScriptLine ends the run there;
//   2  the host cannot start, or the script cannot be read (missing,
//      unreadable, a directory, a read error part-way).
//
// Commands, one a line (# starts a comment); `help` lists them:
//   wait S | frames N                advance S seconds / N frames of 1/60 s
//   frame DT [N]                     one frame (N frames) of DT seconds, as a device's clock gave it
//   tap X Y                          touch 0 down at window point (X, Y), a frame, up, a frame
//   down|move|up|cancel ID X Y       one touch phase, no frame
//   touch PHASE ID X Y               PHASE begin|move|end|cancel at surface pixel (X, Y), origin top left
//   back | pause | resume            back key; app to the background / foreground
//   low-memory                       textures nothing shows are released (nativeOnLowMemory)
//   writable-path [DIR], apk-path [PATH]  what a device was given (logged; the host keeps its own)
//   setting KEY TYPE VALUE           a stored value (TYPE int|float|bool) as the device read it
//   java-return METHOD VALUE         what Java returned to CLASS.METHOD (number, true/false,
//                                    object/null), taken by its next call in place of Java
//   surface-lost                     the surface (and a GL renderer's context) goes away
//   init W H                         the renderer initialisation on a W x H surface
//   seed N                           seeded random source
//   screenshot FILE                  draws the running scene and saves FILE (PNG)
//   dump                             one JSON object on one line of stdout, flushed
//   help                             the command list on stdout
//   quit                             ends the run (so does the end of input)
// The script starts right after the renderer initialisation, before the first
// frame (a first scene takes over at the first frame, as on a device). With
// --replay (a device's session record, engine/device/SessionRecord.h) the
// record's first `init` is the launch, at the device's surface size, and the
// game's sound goes through the Java sound classes' calls as on the device. FILE
// paths are taken as given (relative to the current directory). Points are
// clamped to +-1e6 window points.
// Anything else goes to HostGame::handleCommand. The dump holds scene, stack,
// scale_y, anchor ([x, y]), settings, log, audio, java and the game's fields;
// log, audio and java hold what happened since the previous dump, at most
// kMaxRecords entries (and kMaxRecordBytes of text) each, the newest kept:
// when older ones were dropped, "dropped" says how many of each.
int runHeadless(const Options& options, HostGame& game);

// Bounds of each list the dump reports (log lines, audio calls, Java calls).
inline constexpr size_t kMaxRecords = 10000;
inline constexpr size_t kMaxRecordBytes = 4 * 1024 * 1024;
// Moves what the engine captured so far (log lines, the recording audio
// engine's calls, Java call records) into the host's bounded lists for the
// next dump. The headless host calls it after every frame and command; the
// dump calls it first.
void collectRecords();
// The dump object as the headless host prints it (no newline).
std::string dumpJson(HostGame& game);
// Opens the stored settings in `dir` for a host that may run twice on one
// directory: the first instance holds `lock` and stores; a later one loads the
// file but stores nothing, and one line says progress is kept by the first.
// Where no lock can be made (a read-only directory) the settings open as usual.
void openSettingsForOneInstance(const std::string& dir, files::DirectoryLock& lock);
// Opens a window; returns the exit code. Fails with one line when there is no
// display.
int runDesktop(const Options& options, HostGame& game);

}  // namespace engine::host
