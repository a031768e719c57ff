// The headless host: no display, no sound device, a fixed step of 1/60 s, and
// a script read line by line (so a driver can talk to it through pipes).
// Nothing is drawn unless a picture is asked for.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/audio/java/JavaAudioEngine.h"
#include "engine/base/FileUtils.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Settings.h"
#include "engine/device/EngineNatives.h"
#include "engine/device/SessionRecord.h"
#include "engine/director/Director.h"
#include "engine/host/GlHost.h"
#include "engine/host/Host.h"
#include "engine/input/BackKey.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/jni/Jni.h"
#include "engine/render/RendererInterface.h"
#include "engine/render/gles/GlesRenderer.h"
#include "engine/render/sdl/SdlRenderer.h"

namespace engine::host {

namespace {

// Length of a frame in seconds. wait() multiplies by 60 on its own, so the two have to change
// together.
constexpr float kStep = 1.0f / 60.0f;
constexpr const char* kTag = "host";
// Window points beyond this are as far off the screen as any: clamped before
// they become surface pixels, where 3.4e38 would overflow to infinity and
// reach the game as no place at all.
constexpr float kFarPoint = 1.0e6f;

// True when the whole string is one finite number: "12x" stops at the x, "1e99" is out of a
// float's range, and "nan" and "inf" fail isfinite. The empty string is turned away first, because
// strtof would stop at its terminator and look like success. out may have been written even when
// the result is false.
bool parseFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // strtof sets errno on a range error but does not clear it, so a value left by an earlier call
    // would spoil a good number.
    errno = 0;
    out = std::strtof(s.c_str(), &end);
    return end && *end == '\0' && errno == 0 && std::isfinite(out);
}

// Decimal whole numbers in the range of long long: "1.5" and "0x10" are refused because parsing
// stops early, and "010" is 10. Callers check their own narrower range before a cast to int.
bool parseInt(const std::string& s, long long& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(s.c_str(), &end, 10);
    return end && *end == '\0' && errno == 0;
}

// Runs n frames of step seconds through the Director; 0 runs none. The commands that let time pass
// (wait, frames, frame, tap) come through here.
void stepFrames(long long n, float step = kStep) {
    Director& d = Director::shared();
    for (long long i = 0; i < n; ++i) {
        d.drawFrame(step);
        // A long wait must not pile up what the frames log and play.
        collectRecords();
    }
}

// Lines from a file descriptor, never holding more than one line of at most
// `limit` bytes (and one read's worth) in memory. Reads return what is there,
// so a line is handed on as soon as its newline arrives through a pipe.
class LineReader {
public:
    // End comes after the last line has been handed out. TooLong does not move start_, so asking
    // again gives the same answer.
    enum class Result { Line, End, TooLong, Failed };

    LineReader(int fd, size_t limit) : fd_(fd), limit_(limit) {}

    // Loops until it has an answer: it takes a line out of the buffer if a newline is there, else
    // reads another chunk and looks again. line is written just for Result::Line. When "ab\ncd"
    // arrives in one read, the first call gives "ab" and sets start_ to 3; the second finds no
    // newline, reads on to the end of the input and gives "cd".
    Result next(std::string& line) {
        for (;;) {
            const size_t newline = buffer_.find('\n', start_);
            if (newline != std::string::npos) {
                // The limit counts the bytes without the newline: with a limit of 10, a line of 10
                // bytes passes and one of 11 does not.
                if (newline - start_ > limit_) return Result::TooLong;
                line.assign(buffer_, start_, newline - start_);
                start_ = newline + 1;
                return Result::Line;
            }
            // Checked before reading more, so a line that does not end is refused once more than
            // limit_ bytes of it are waiting, and the buffer stays bounded.
            if (buffer_.size() - start_ > limit_) return Result::TooLong;
            if (ended_) {
                if (start_ == buffer_.size()) return Result::End;
                line.assign(buffer_, start_);  // a last line without its newline
                start_ = buffer_.size();
                return Result::Line;
            }
            // Lines already handed out are dropped just before a read and not after each line, so
            // many short lines from one chunk cost a single move of the rest.
            if (start_ > 0) {
                buffer_.erase(0, start_);
                start_ = 0;
            }
            char chunk[64 * 1024];
            const ssize_t got = ::read(fd_, chunk, sizeof chunk);
            if (got < 0) {
                // A signal cut in before any data came; nothing is lost, so the read is tried
                // again.
                if (errno == EINTR) continue;
                // Saved at once, since later library calls may overwrite errno before error() is
                // asked.
                error_ = errno;
                return Result::Failed;
            }
            // read gives 0 at the end of the input. The loop then goes round once more, so a tail
            // without its newline is still handed out before End.
            if (got == 0) ended_ = true;
            else buffer_.append(chunk, size_t(got));
        }
    }
    int error() const { return error_; }

private:
    int fd_;
    size_t limit_;
    std::string buffer_;
    size_t start_ = 0;
    bool ended_ = false;
    int error_ = 0;
};

// What the device's Java returned, as a record gives it ("java-return
// CLASS.METHOD VALUE"): queued per method, each taken by the next call of that
// method, in place of Java (which the headless host does not have).
std::map<std::string, std::deque<jni::ReturnValue>>& javaReturns() {
    // Allocated once and not freed, so the queues still exist for a call made while static objects
    // are being destroyed.
    static auto* queues = new std::map<std::string, std::deque<jni::ReturnValue>>();
    return *queues;
}

// runHeadless hands this to jni for a replay. The package part of className is cut, so
// "a/b/EngineSound" with "playEffect" looks up "EngineSound.playEffect", the form of key
// java-return stores under. With nothing queued the result is false and value is untouched; a
// queue emptied earlier stays in the map, hence the second test.
bool queuedReturn(const char* className, const char* method, jni::ReturnValue& value) {
    const char* slash = std::strrchr(className, '/');
    auto it = javaReturns().find(std::string(slash ? slash + 1 : className) + "." + method);
    if (it == javaReturns().end() || it->second.empty()) return false;
    value = it->second.front();
    it->second.pop_front();
    return true;
}

// The renderer's surface as a device's comes and goes: lost (a GL context
// and its surface die), then made again at a size, where the renderer
// initialisation follows.
struct SurfaceLife {
    std::function<void()> lose;
    std::function<bool(int w, int h, std::string& error)> remake;
};

// Carries out script commands one at a time through a table of rows. A handler returns true to go
// on, even after bad arguments, and reports trouble by filling error; runHeadless then prints it
// and counts the line as rejected. One bad line therefore does not stop a script.
class ScriptRunner {
public:
    // launched: the game started before the script; else (a replay) its first
    // `init` starts it, at the size the device's surface had.
    ScriptRunner(HostGame& game, Renderer& renderer, SurfaceLife surface, bool launched)
        : game_(game), renderer_(renderer), surface_(std::move(surface)), launched_(launched) {}

    // Returns false for quit.
    bool run(const Command& c, std::string& error) {
        // Rows are tried before the game, so a game command with the name of a row is not reached
        // by this route. The argument count is checked before the handler runs, which is why
        // handlers index c.args up to minArgs without a check of their own.
        for (const Row& row : rows()) {
            if (c.name != row.name) continue;
            if (c.args.size() < row.minArgs || c.args.size() > row.maxArgs) {
                error = std::string("usage: ") + row.usage;
                return true;
            }
            return (this->*row.handler)(c, error);
        }
        // False from the game is taken to mean that it does not know the name, and the message
        // here replaces any text it left in error.
        if (!game_.handleCommand(c.name, c.args, error)) error = "unknown command: " + c.name;
        return true;
    }

private:
    using Handler = bool (ScriptRunner::*)(const Command&, std::string&);
    // One script command: a new command is one row; its usage line is shown
    // when the arguments do not fit and listed by `help`.
    struct Row {
        const char* name;
        const char* usage;
        const char* does;
        // Both ends are allowed counts; equal numbers ask for exactly that many.
        size_t minArgs, maxArgs;
        Handler handler;
    };
    static const std::vector<Row>& rows() {
        // Built on the first call and then shared by run() and help(). The first row with a
        // matching name wins, so a name belongs in one row.
        static const std::vector<Row> table = {
            {"wait", "wait SECONDS", "advance that many seconds in frames of 1/60 s", 1, 1, &ScriptRunner::wait},
            {"frames", "frames N", "advance N frames of 1/60 s", 1, 1, &ScriptRunner::frames},
            {"frame", "frame DT [N]", "one frame (N frames) of DT seconds, as a device's frame clock gave it", 1, 2,
             &ScriptRunner::frame},
            {"tap", "tap X Y", "touch 0 down at window point (X, Y), a frame, up, a frame", 2, 2, &ScriptRunner::tap},
            {"down", "down ID X Y", "touch ID goes down at window point (X, Y); no frame", 3, 3, &ScriptRunner::phase},
            {"move", "move ID X Y", "touch ID moves to (X, Y); no frame", 3, 3, &ScriptRunner::phase},
            {"up", "up ID X Y", "touch ID goes up at (X, Y); no frame", 3, 3, &ScriptRunner::phase},
            {"cancel", "cancel ID X Y", "touch ID is cancelled at (X, Y); no frame", 3, 3, &ScriptRunner::phase},
            {"touch", "touch PHASE ID X Y",
             "touch ID begins, moves, ends or is cancelled (PHASE begin|move|end|cancel) at surface pixel (X, Y), "
             "origin top left, as a device reports it; no frame", 4, 4,
             &ScriptRunner::touch},
            {"back", "back", "the Android back key", 0, 0, &ScriptRunner::back},
            {"pause", "pause", "the app goes to the background (live touches are cancelled)", 0, 0,
             &ScriptRunner::pause},
            {"resume", "resume", "the app comes back to the foreground", 0, 0, &ScriptRunner::resume},
            {"surface-lost", "surface-lost",
             "the surface goes away (live touches are cancelled); with GL its context dies with it", 0, 0,
             &ScriptRunner::surfaceLost},
            {"init", "init W H",
             "the renderer initialisation again on a surface of W x H pixels (a new GL context after surface-lost)",
             2, 2, &ScriptRunner::init},
            {"low-memory", "low-memory", "the device's low memory call: textures nothing shows are released", 0, 0,
             &ScriptRunner::lowMemory},
            {"writable-path", "writable-path [DIR]",
             "the writable directory a device was given (the host keeps its --writable)", 0, 1, &ScriptRunner::path},
            {"apk-path", "apk-path [PATH]", "the app package a device was given (the host keeps its --assets)", 0, 1,
             &ScriptRunner::path},
            {"setting", "setting KEY TYPE VALUE", "a stored value (TYPE int|float|bool) as the device read it", 3, 3,
             &ScriptRunner::setting},
            {"java-return", "java-return METHOD VALUE",
             "what Java returned (a number, true/false, object/null) to METHOD (CLASS.METHOD, as "
             "EngineSound.playEffect), taken by its next call", 2, 2,
             &ScriptRunner::javaReturn},
            {"seed", "seed N", "seeds the random source", 1, 1, &ScriptRunner::seed},
            {"screenshot", "screenshot FILE", "draws the running scene and saves FILE as PNG", 1, 1,
             &ScriptRunner::screenshot},
            {"dump", "dump", "one JSON object on one line of standard output", 0, 0, &ScriptRunner::dump},
            {"help", "help", "lists the commands on standard output", 0, 0, &ScriptRunner::help},
            {"quit", "quit", "ends the run", 0, 0, &ScriptRunner::quit},
        };
        return table;
    }

    // The seconds become a whole number of frames by rounding: 0.5 gives 30, 0.01 (0.6 of a frame)
    // gives 1 and 0.008 (0.48 of a frame) gives none. The upper bound of 1e6 seconds comes to 60
    // million frames.
    bool wait(const Command& c, std::string& error) {
        float s = 0;
        if (!parseFloat(c.args[0], s) || s < 0 || s > 1e6f) {
            error = "wait needs a number of seconds >= 0, got " + c.args[0];
            return true;
        }
        stepFrames(std::llround(double(s) * 60.0));
        return true;
    }

    // 0 is accepted and does nothing; the upper bound is 100 million frames in one command.
    bool frames(const Command& c, std::string& error) {
        long long n = 0;
        if (!parseInt(c.args[0], n) || n < 0 || n > 100000000) {
            error = "frames needs a count >= 0, got " + c.args[0];
            return true;
        }
        stepFrames(n);
        return true;
    }

    // N stays 1 when it is left out: "frame 0.02 3" runs three frames of 0.02 s. DT may be 0 but N
    // may not, unlike the count in frames(). Both are checked before the first frame runs.
    bool frame(const Command& c, std::string& error) {
        float dt = 0;
        long long n = 1;
        if (!parseFloat(c.args[0], dt) || dt < 0 || dt > 1e6f) {
            error = "frame needs a time in seconds >= 0, got " + c.args[0];
            return true;
        }
        if (c.args.size() > 1 && (!parseInt(c.args[1], n) || n < 1 || n > 100000000)) {
            error = "frame needs a count >= 1, got " + c.args[1];
            return true;
        }
        stepFrames(n, dt);
        return true;
    }

    // Points go to the dispatcher as they stand, being surface pixels already, while phase() takes
    // window points and converts them. The id may be negative here but must fit 32 bits for the
    // cast to int. An unknown PHASE sends no touch.
    bool touch(const Command& c, std::string& error) {
        long long id = 0;
        float x = 0, y = 0;
        if (!parseInt(c.args[1], id) || id < INT32_MIN || id > INT32_MAX) {
            error = "touch id must be a number, got " + c.args[1];
            return true;
        }
        if (!parseFloat(c.args[2], x) || !parseFloat(c.args[3], y)) {
            error = "bad surface point " + c.args[2] + " " + c.args[3];
            return true;
        }
        TouchDispatcher& t = TouchDispatcher::shared();
        const std::string& phase = c.args[0];
        if (phase == "begin") t.touchDown(int(id), Point(x, y));
        else if (phase == "move") t.touchMove(int(id), Point(x, y));
        else if (phase == "end") t.touchUp(int(id), Point(x, y));
        else if (phase == "cancel") t.touchCancel(int(id), Point(x, y));
        else error = "touch phase is begin, move, end or cancel, got " + phase;
        return true;
    }

    bool lowMemory(const Command&, std::string&) {
        jni::releaseUnusedTextures();
        return true;
    }

    // Shared by writable-path and apk-path, with c.name telling them apart in the log. Accepting
    // them lets a device's record run without a rejected line there, while the directories from
    // Options stay in force.
    bool path(const Command& c, std::string&) {
        ENGINE_LOG("%s %s: the host's own directories are kept", c.name.c_str(),
                   c.args.empty() ? "(null)" : c.args[0].c_str());
        return true;
    }

    bool setting(const Command& c, std::string& error) {
        Settings& settings = Settings::shared();
        const std::string &key = c.args[0], &type = c.args[1], &text = c.args[2];
        // Type word and value must agree, or the chain falls through to the error: "int 2.5" and
        // "bool 1" are refused, while "float 2" is stored as a float. An integer must also fit 32
        // bits before the cast.
        if (type == "bool" && (text == "true" || text == "false")) {
            settings.setBool(key, text == "true");
        } else if (long long i = 0; type == "int" && parseInt(text, i) && i >= INT32_MIN && i <= INT32_MAX) {
            settings.setInt(key, int(i));
        } else if (float f = 0; type == "float" && parseFloat(text, f)) {
            settings.setFloat(key, f);
        } else {
            error = "setting needs KEY int|float|bool VALUE of that type, got " + type + " " + text;
            return true;
        }
        // Reached after a stored value; a refused one has returned above without a flush.
        settings.flush();
        return true;
    }

    // The kind is told from the text, trying the words first, then int, then float. "3" is an int
    // and "3.0" a float; "5000000000" parses as a whole number but does not fit an int, so it ends
    // up a float.
    bool javaReturn(const Command& c, std::string& error) {
        const std::string& method = c.args[0];
        const std::string& text = c.args[1];
        // queuedReturn() builds its key as CLASS.METHOD, so a value stored under a name without a
        // dot would not be found.
        if (method.find('.') == std::string::npos) {
            error = "java-return needs CLASS.METHOD, got " + method;
            return true;
        }
        jni::ReturnValue v;
        long long i = 0;
        float f = 0;
        if (text == "true" || text == "false") {
            v.kind = jni::ReturnValue::Kind::Bool;
            v.b = text == "true";
        } else if (text == "object" || text == "null") {
            v.kind = jni::ReturnValue::Kind::Object;
            v.b = text == "object";
        } else if (parseInt(text, i) && i >= INT32_MIN && i <= INT32_MAX) {
            // kind is not set in this branch: an int relies on the kind a new ReturnValue starts
            // with.
            v.i = int(i);
        } else if (parseFloat(text, f)) {
            v.kind = jni::ReturnValue::Kind::Float;
            v.f = f;
        } else {
            error = "java-return needs a number, true/false or object/null, got " + text;
            return true;
        }
        // Values queued for the same method are taken in the order in which they came.
        javaReturns()[method].push_back(v);
        return true;
    }

    // The frame between down and up gives the game a step of 1/60 s with the touch held, and the
    // second frame a step after its release. Both use the one converted point. A bad point returns
    // before any touch or frame.
    bool tap(const Command& c, std::string& error) {
        Point p;
        if (!point(c.args[0], c.args[1], p, error)) return true;
        TouchDispatcher::shared().touchDown(0, p);
        stepFrames(1);
        TouchDispatcher::shared().touchUp(0, p);
        stepFrames(1);
        return true;
    }

    // One handler for down, move, up and cancel, which take the same arguments; c.name picks the
    // call. Ids run from 0 to 1000000, and the id and the point are both checked before anything
    // is sent.
    bool phase(const Command& c, std::string& error) {
        long long id = 0;
        Point p;
        if (!parseInt(c.args[0], id) || id < 0 || id > 1000000) {
            error = "touch id must be a number >= 0, got " + c.args[0];
            return true;
        }
        if (!point(c.args[1], c.args[2], p, error)) return true;
        TouchDispatcher& t = TouchDispatcher::shared();
        if (c.name == "down") t.touchDown(int(id), p);
        else if (c.name == "move") t.touchMove(int(id), p);
        else if (c.name == "up") t.touchUp(int(id), p);
        else t.touchCancel(int(id), p);
        return true;
    }

    bool back(const Command&, std::string&) {
        BackKeyDispatcher::shared().dispatch();
        return true;
    }

    bool pause(const Command&, std::string&) {
        // A device cancels live touches when the app leaves the screen.
        TouchDispatcher::shared().cancelAll();
        // Comes after the cancelled touches, so those are dealt with before the game is told that
        // it goes to the background.
        game_.enterBackground();
        return true;
    }

    bool resume(const Command&, std::string&) {
        game_.enterForeground();
        return true;
    }

    // Touches are cancelled while the surface still exists, then the surface goes, and the game is
    // told last, under the command's own name. Its true or false is ignored, so a game that does
    // not know surface-lost does not make the line an unknown command.
    bool surfaceLost(const Command& c, std::string& error) {
        TouchDispatcher::shared().cancelAll();
        surface_.lose();
        game_.handleCommand(c.name, c.args, error);
        return true;
    }

    bool init(const Command& c, std::string& error) {
        long long w = 0, h = 0;
        // The bounds are tested on the long long values, so a huge number is refused and not cut
        // short by the casts to int below.
        if (!parseInt(c.args[0], w) || !parseInt(c.args[1], h) || w <= 0 || h <= 0 || w > kMaxTextureSide ||
            h > kMaxTextureSide) {
            error = "init needs a width and a height in pixels (1 to " + std::to_string(kMaxTextureSide) + ")";
            return true;
        }
        std::string why;
        // The surface comes first, so that the game's surfaceCreated() runs with one in place.
        // When it cannot be made, the game is not called and launched_ stays as it was.
        if (!surface_.remake(int(w), int(h), why)) {
            error = "no " + c.args[0] + "x" + c.args[1] + " surface: " + why;
            return true;
        }
        game_.surfaceCreated(int(w), int(h));
        // False until the first init of a replay that succeeds, which is the game's start. Later
        // ones leave the drawing switch alone.
        if (!launched_) {
            launched_ = true;
            Director::shared().setDrawingEnabled(false);  // the game's start must not turn drawing on
        }
        return true;
    }

    bool seed(const Command& c, std::string& error) {
        // A device's record gives the 64-bit seed it drew; scripts may give negative ones.
        long long n = 0;
        unsigned long long u = 0;
        char* end = nullptr;
        errno = 0;
        // strtoull would accept a minus and wrap the value, so negative text is left to parseInt.
        // end is still null then, which makes the next test fail.
        if (!c.args[0].empty() && c.args[0][0] != '-') u = std::strtoull(c.args[0].c_str(), &end, 10);
        // Takes seeds above the range of long long, up to 18446744073709551615. "seed -1" goes
        // through the other branch and its cast gives the same 64 bits, hence the same seed.
        if (end && *end == '\0' && errno == 0) {
            Random::seed(uint64_t(u));
        } else if (parseInt(c.args[0], n)) {
            Random::seed(uint64_t(n));
        } else {
            error = "seed needs a number, got " + c.args[0];
        }
        return true;
    }

    // Draws the scene directly between beginFrame() and endFrame(), since the Director's own
    // drawing is switched off in a headless run. stepFrames() is not called, so taking a picture
    // does not step the game. The pixels are read back after endFrame().
    bool screenshot(const Command& c, std::string& error) {
        renderer_.beginFrame();
        Director::shared().drawScene(renderer_);
        renderer_.endFrame();
        if (!renderer_.savePng(renderer_.readSurface(), c.args[0])) error = "cannot write " + c.args[0];
        return true;
    }

    // The object and its newline are flushed at once: standard output into a pipe is buffered, and
    // a driver waiting for the answer would otherwise not see it yet.
    bool dump(const Command&, std::string&) {
        std::string line = dumpJson(game_);
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
        return true;
    }

    // Printed from the same table run() uses, so a new row shows up here by itself. Usage texts
    // are padded to 28 characters; a longer one pushes its description to the right.
    bool help(const Command&, std::string&) {
        for (const Row& row : rows()) std::printf("%-28s %s\n", row.usage, row.does);
        std::printf("%-28s %s\n", "(others)", "the game's own commands");
        std::fflush(stdout);
        return true;
    }

    // This false ends the loop in runHeadless; the other handlers return true.
    bool quit(const Command&, std::string&) { return false; }

    // Window points to surface pixels, the way a device reports a finger.
    bool point(const std::string& xs, const std::string& ys, Point& out, std::string& error) {
        // out is written after both numbers have parsed, and callers stop on false, so a half-read
        // point is not sent as a touch.
        float x = 0, y = 0;
        if (!parseFloat(xs, x) || !parseFloat(ys, y)) {
            error = "bad point " + xs + " " + ys;
            return false;
        }
        // Has to come before the conversion: an x of 3e38 becomes 1e6 here, while points within
        // the bound pass unchanged.
        x = std::clamp(x, -kFarPoint, kFarPoint);
        y = std::clamp(y, -kFarPoint, kFarPoint);
        out = GLView::shared().windowToSurface(Point(x, y));
        return true;
    }

    // The game and the renderer are borrowed and have to outlive the runner.
    HostGame& game_;
    Renderer& renderer_;
    SurfaceLife surface_;
    bool launched_;
};

// Opens the script (stdin when none is named). Returns -1 with a message when
// it cannot be read as lines: missing, unreadable, or a directory.
int openScript(const std::string& path, std::string& error) {
    const char* name = path.empty() ? "standard input" : path.c_str();
    // Descriptor 0 is standard input, which is used when the path is empty.
    int fd = 0;
    if (!path.empty()) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            error = std::string("cannot read script ") + name + ": " + std::strerror(errno);
            return -1;
        }
    }
    // Opening a directory read-only can succeed, so it is caught here and not at the first read.
    // st starts zeroed, so S_ISDIR is false when fstat fails and the message takes its text from
    // errno.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        error = std::string("cannot read script ") + name + ": " + (S_ISDIR(st.st_mode) ? "a directory" : std::strerror(errno));
        // Closes just what was opened above; standard input is left open.
        if (fd > 0) ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

// Sets up files, renderer, sound and game, then runs the script line by line until it ends, quits
// or cannot be read. The result is 2 when the script or the renderer cannot be had or reading
// fails midway, 1 when a line was rejected, and 0 otherwise.
int runHeadless(const Options& options, HostGame& game) {
    // Never a real device, even when one exists.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Unlike the audio driver, a video driver already set in the environment is kept. Both have to
    // be set before SDL picks its drivers.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);

    std::string openError;
    // Opened before the rest of the setup, so a wrong path ends the run before a directory or a
    // renderer is made.
    const int scriptFd = openScript(options.script, openError);
    if (scriptFd < 0) {
        std::fprintf(stderr, "error: %s\n", openError.c_str());
        return 2;
    }
    // Closes the script on every return below, early ones included; descriptor 0 stays open
    // because it was not opened here.
    struct CloseScript {
        int fd;
        ~CloseScript() {
            if (fd > 0) ::close(fd);
        }
    } closeScript{scriptFd};

    FileUtils::setAssetsDir(options.assets);
    FileUtils::setWritableDir(options.writable);
    std::error_code ec;
    std::filesystem::create_directories(options.writable, ec);
    // Settings that are already open are kept as they are and not opened a second time.
    if (!Settings::shared().isOpen()) Settings::shared().open(options.writable);
    Log::startCapture();

    // Textures may be released by static destructors after this returns, so the
    // renderer stays alive until the process ends.
    static Renderer* keptRenderer = nullptr;
    SurfaceLife surface;
    // Either branch fills keptRenderer and both functions of surface, so the script runner works
    // the same way with each renderer. A name other than "gles" gets the software renderer.
    if (options.renderer == "gles") {
        std::string why;
        GlesRenderer* gl = makeOffscreenGlRenderer(options.surfaceWidth, options.surfaceHeight, why);
        if (!gl) {
            std::fprintf(stderr, "error: no OpenGL ES 2.0 pbuffer %dx%d: %s\n", options.surfaceWidth,
                         options.surfaceHeight, why.c_str());
            return 2;
        }
        keptRenderer = gl;
        surface.lose = [gl] { loseOffscreenGlSurface(*gl); };
        surface.remake = [gl](int w, int h, std::string& error) { return remakeOffscreenGlSurface(*gl, w, h, error); };
    } else {
        std::unique_ptr<SdlRenderer> renderer = SdlRenderer::createOffscreen(options.surfaceWidth, options.surfaceHeight);
        if (!renderer) {
            std::fprintf(stderr, "error: cannot make the offscreen surface %dx%d\n", options.surfaceWidth,
                         options.surfaceHeight);
            return 2;
        }
        SdlRenderer* software = renderer.release();
        keptRenderer = software;
        surface.lose = [] {};  // a software surface outlives the GL one
        surface.remake = [software](int w, int h, std::string& error) {
            if (software->resizeOffscreen(w, h)) return true;
            error = "the software renderer cannot make it";
            return false;
        };
    }
    // Set before the game starts, as its start and the script's commands come after this point.
    setRenderer(keptRenderer);
    if (options.replay) {
        // A device's session: sound through the Java classes, as there, each
        // call answered with what the device's Java returned.
        static JavaAudioEngine javaAudio;
        // The engine is static because its address is handed out and has to stay valid after this
        // block ends.
        setAudioEngine(&javaAudio);
        jni::setReturnStandIn(&queuedReturn);
    } else {
        static RecordingAudioEngine recording;
        setAudioEngine(&recording);
    }

    Director& director = Director::shared();
    director.setEngineThreadToCurrent();
    director.setDrawingEnabled(false);
    // A replay skips this: the first init in its record starts the game at the device's size, and
    // the runner below is told so by launched being false.
    if (!options.replay) {
        game.surfaceCreated(options.surfaceWidth, options.surfaceHeight);
        director.setDrawingEnabled(false);  // the game's start must not turn drawing on
    }

    ScriptRunner runner(game, *keptRenderer, std::move(surface), !options.replay);
    LineReader reader(scriptFd, kMaxScriptLine);
    std::string line;
    int lineNumber = 0;
    int exitCode = 0;
    // Reports a bad line on standard error and in the log and raises the exit code to at least 1.
    // It does not stop the loop; a caller that wants that breaks out itself.
    auto reject = [&](int number, const std::string& why) {
        exitCode = std::max(exitCode, 1);
        std::fprintf(stderr, "error: line %d: %s\n", number, why.c_str());
        std::fflush(stderr);
        Log::write(kBadInputSeverity, kTag, "script line %d skipped: %s", number, why.c_str());
    };
    for (;;) {
        const LineReader::Result got = reader.next(line);
        if (got == LineReader::Result::End) break;
        if (got == LineReader::Result::TooLong) {
            // Whatever follows cannot be told apart from the rest of this line.
            reject(lineNumber + 1, "longer than " + std::to_string(kMaxScriptLine) + " bytes; the script ends here");
            break;
        }
        if (got == LineReader::Result::Failed) {
            std::fprintf(stderr, "error: cannot read script %s after line %d: %s\n",
                         options.script.empty() ? "standard input" : options.script.c_str(), lineNumber,
                         std::strerror(reader.error()));
            // Replaces a 1 left by an earlier rejected line. What the lines before did stays done.
            exitCode = 2;
            break;
        }
        // Counted before parsing, so blank lines count as well and the numbers in messages match
        // the lines of the script.
        ++lineNumber;
        Command c = parseLine(line, lineNumber);
        if (c.name.empty()) continue;
        std::string error;
        // The error starts empty for this line, and text left in it is the sign of a rejected
        // command; goOn just tells whether to read on.
        bool goOn = runner.run(c, error);
        collectRecords();
        if (!error.empty()) reject(lineNumber, error);
        // A Director that has ended stops the script as quit does, and the remaining lines are not
        // run. An error from this last line has been reported by then.
        if (!goOn || director.isEnded()) break;
    }
    // Every way out of the loop leads here, a failed read included, so the Director is ended
    // before the exit code is returned.
    director.endNow();
    std::fflush(stdout);
    return exitCode;
}

}  // namespace engine::host
