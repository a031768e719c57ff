// What both hosts share: the JSON writer, option and script-line parsing, the
// dump and the default scene name.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>

#include "engine/audio/Audio.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"
#include "engine/director/Director.h"
#include "engine/host/Host.h"
#include "engine/jni/Jni.h"
#include "engine/scene/SceneRoot.h"

namespace engine::host {

// ------------------------------------------------------------------ JSON

void Json::comma() {
    // A key has just been written, so what follows is its value and takes no comma. The flag is
    // used up here, which makes the next key or element go through the separator test below.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // Each open object or array has one entry in first_, true until something is written in it.
    // For {"a":1,"b":2}, key a finds true, writes no comma and clears it; value 1 returns above;
    // key b finds false and writes the comma. At the top level first_ is empty and nothing is
    // separated.
    if (!first_.empty()) {
        if (!first_.back()) out_ += ',';
        first_.back() = false;
    }
}

// Must be followed by exactly one value, null, raw, object or array: afterKey_ stays set until the
// next comma() call, so two keys in a row would run together with no separator.
Json& Json::key(const std::string& k) {
    comma();
    out_ += quote(k);
    out_ += ':';
    afterKey_ = true;
    return *this;
}

Json& Json::value(const std::string& s) {
    comma();
    out_ += quote(s);
    return *this;
}

Json& Json::value(double d) {
    comma();
    // JSON has no literal for NaN or infinity. The separator is already handled by then, so null
    // simply fills the value's place.
    if (!std::isfinite(d)) {
        out_ += "null";
        return *this;
    }
    out_ += shortestText(d);
    return *this;
}

// Kept apart from the double overload because widening shows the rounding error: 0.91f as a double
// would print as 0.9100000262260437.
Json& Json::value(float f) {
    comma();
    if (!std::isfinite(f)) {
        out_ += "null";
        return *this;
    }
    out_ += shortestText(f);
    return *this;
}

// Delegates without calling comma() itself; a second call would put a stray comma in front of the
// number.
Json& Json::value(int i) { return value((long long)i); }

Json& Json::value(long long i) {
    comma();
    out_ += std::to_string(i);
    return *this;
}

// A string literal converts to bool more readily than to std::string, so the const char* overload
// in the class is what keeps text from landing here and printing as true.
Json& Json::value(bool b) {
    comma();
    out_ += b ? "true" : "false";
    return *this;
}

Json& Json::null() {
    comma();
    out_ += "null";
    return *this;
}

// The text is copied unchecked and counts as one element, so it has to be one complete JSON value.
Json& Json::raw(const std::string& json) {
    comma();
    out_ += json;
    return *this;
}

Json& Json::beginObject() {
    // Runs before the push, so that the separator belongs to the enclosing container and clears
    // the parent's flag. That is why [{},{}] gets its comma before the second object.
    comma();
    out_ += '{';
    first_.push_back(true);
    return *this;
}

Json& Json::endObject() {
    out_ += '}';
    // Back to the parent's flag, already false from the begin call. The test lets an unmatched end
    // leave first_ alone instead of popping an empty vector.
    if (!first_.empty()) first_.pop_back();
    return *this;
}

Json& Json::beginArray() {
    comma();
    out_ += '[';
    first_.push_back(true);
    return *this;
}

Json& Json::endArray() {
    out_ += ']';
    if (!first_.empty()) first_.pop_back();
    return *this;
}

std::string Json::quote(const std::string& s) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    size_t i = 0, n = s.size();
    // True when byte k exists and has the form 10xxxxxx. The bounds test is part of it, so a
    // sequence cut off by the end of the string fails here and is not read past.
    auto cont = [&](size_t k) { return k < n && (uint8_t(s[k]) & 0xC0) == 0x80; };
    while (i < n) {
        uint8_t c = uint8_t(s[i]);
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                default:
                    if (c < 0x20) {
                        out += "\\u00";
                        out += hex[c >> 4];
                        out += hex[c & 15];
                    } else {
                        out += char(c);
                    }
            }
            ++i;
            continue;
        }
        // Copy well-formed sequences; anything else becomes U+FFFD.
        size_t len = 0;
        // Two-byte sequences start at 0xC2 because 0xC0 and 0xC1 could only encode ASCII in
        // overlong form.
        if (c >= 0xC2 && c <= 0xDF && cont(i + 1)) {
            len = 2;
        } else if (c >= 0xE0 && c <= 0xEF && cont(i + 1) && cont(i + 2)) {
            uint8_t c1 = uint8_t(s[i + 1]);
            // After 0xE0 a second byte below 0xA0 would encode a code point that fits in two
            // bytes; after 0xED one from 0xA0 up would be a UTF-16 surrogate, which UTF-8 does not
            // allow.
            bool overlong = c == 0xE0 && c1 < 0xA0;
            bool surrogate = c == 0xED && c1 >= 0xA0;
            if (!overlong && !surrogate) len = 3;
        } else if (c >= 0xF0 && c <= 0xF4 && cont(i + 1) && cont(i + 2) && cont(i + 3)) {
            uint8_t c1 = uint8_t(s[i + 1]);
            // The same limits for four bytes: 0xF0 needs at least 0x90 next to go beyond U+FFFF,
            // and 0xF4 needs less than 0x90 to stay within U+10FFFF.
            bool overlong = c == 0xF0 && c1 < 0x90;
            bool tooBig = c == 0xF4 && c1 >= 0x90;
            if (!overlong && !tooBig) len = 4;
        }
        if (len) {
            out.append(s, i, len);
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            // Only the bad byte is skipped and the next one is judged afresh, so valid text after
            // it survives: C3 28 gives U+FFFD and then "(". An encoded surrogate, ED A0 80, gives
            // three replacements.
            ++i;
        }
    }
    out += '"';
    return out;
}

// ------------------------------------------------------------------ options

namespace {

// Splits at the first x, so 1280x800 gives 1280 and 800, while 1x2x3 fails on the second x. The
// outputs may already be written when it returns false, so callers should pass temporaries.
bool parseSize(const std::string& text, int& w, int& h) {
    size_t x = text.find_first_of("xX");
    if (x == std::string::npos || x == 0 || x + 1 >= text.size()) return false;
    auto num = [](const std::string& t, int& out) {
        // At most five digits, so atoi cannot overflow before the range test. Signs and spaces
        // fail the digit test.
        if (t.empty() || t.size() > 5) return false;
        for (char c : t)
            if (c < '0' || c > '9') return false;
        out = std::atoi(t.c_str());
        return out > 0 && out <= 16384;
    };
    return num(text.substr(0, x), w) && num(text.substr(x + 1), h);
}

}  // namespace

// Options take effect as they are read: a repeated one overrides the earlier, and after a false
// return those before the bad one are already stored.
bool parseOptions(int argc, char** argv, Options& options, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        std::string name = arg, value;
        bool inlineValue = false;
        size_t eq = arg.find('=');
        // Splits --name=value at the first equals sign, so a value may contain more of them.
        // Arguments without the leading dashes are never split.
        if (arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            name = arg.substr(0, eq);
            value = arg.substr(eq + 1);
            inlineValue = true;
        }
        bool known = name == "--script" || name == "--surface" || name == "--assets" || name == "--writable" ||
                     name == "--renderer" || name == "--replay";
        if (!known) {
            // Keeps the whole argument, including any =value. A value given separately to an
            // unknown option is looked at on its own in the next round.
            options.rest.push_back(arg);
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= argc || !argv[i + 1]) {
                error = name + " needs a value";
                return false;
            }
            // Takes the next argument whatever it looks like, even one starting with dashes, and
            // moves i on so that it is not parsed again.
            value = argv[++i];
        }
        if (value.empty()) {
            error = name + " needs a value";
            return false;
        }
        // Both options fill the same field, so the last one given decides the file and whether it
        // is read as a replay.
        if (name == "--script" || name == "--replay") {
            options.script = value;
            options.replay = name == "--replay";
        } else if (name == "--assets") {
            options.assets = value;
        } else if (name == "--writable") {
            options.writable = value;
        } else if (name == "--renderer") {
            if (value != "gles" && value != "software") {
                error = "--renderer wants gles or software, got " + value;
                return false;
            }
            options.renderer = value;
        } else {
            // Parsed into locals so that a bad size leaves the stored width and height as they
            // were.
            int w = 0, h = 0;
            if (!parseSize(value, w, h)) {
                error = "--surface wants WIDTHxHEIGHT in pixels (1 to 16384), got " + value;
                return false;
            }
            options.surfaceWidth = w;
            options.surfaceHeight = h;
        }
    }
    return true;
}

// ------------------------------------------------------------------ script lines

Command parseLine(const std::string& line, int lineNumber) {
    Command cmd;
    cmd.line = lineNumber;
    std::string text = line;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    size_t pos = 0;
    auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    // Reads the next token from pos and leaves pos on the blank that ended it, or at the end of
    // the text. The branches below rely on this to take the rest of the line.
    auto nextToken = [&](std::string& tok) {
        while (pos < text.size() && isSpace(text[pos])) ++pos;
        if (pos >= text.size()) return false;
        size_t start = pos;
        while (pos < text.size() && !isSpace(text[pos])) ++pos;
        tok = text.substr(start, pos - start);
        return true;
    };
    std::string tok;
    // A token is never empty when nextToken succeeds, so tok[0] is valid. The name stays empty
    // here, which marks the line as nothing to run.
    if (!nextToken(tok) || tok[0] == '#') return cmd;
    cmd.name = tok;
    if (cmd.name == "writable-path" || cmd.name == "apk-path") {
        // A path as the device was given it: the rest of the line.
        while (pos < text.size() && isSpace(text[pos])) ++pos;
        // Inner spaces and # remain part of the path. With no path, args stays empty.
        if (pos < text.size()) cmd.args.push_back(text.substr(pos));
        return cmd;
    }
    if (cmd.name == "java") {
        // java NAME [TEXT]: the text is the rest of the line, kept as it is.
        if (!nextToken(tok)) return cmd;
        cmd.args.push_back(tok);
        // Drops just the one blank that ended NAME; further leading blanks, trailing blanks and
        // any # belong to the text.
        if (pos < text.size()) cmd.args.push_back(text.substr(pos + 1));
        return cmd;
    }
    while (nextToken(tok)) {
        // A comment starts only where a token starts: "tap 10 20 # here" has two arguments, but a
        // file named a#1.png stays whole.
        if (tok[0] == '#') break;
        cmd.args.push_back(tok);
    }
    return cmd;
}

// ------------------------------------------------------------------ dump

namespace {

// Text held by one record, for the byte bound.
size_t textBytes(const LogEntry& e) { return e.tag.size() + e.text.size(); }
// Counts text only; numbers and the record structures themselves do not go towards the byte bound.
size_t textBytes(const AudioCall& c) {
    size_t n = c.call.size();
    for (const AudioCall::Arg& a : c.args) n += a.text.size();
    return n;
}
size_t textBytes(const jni::CallRecord& r) {
    size_t n = r.className.size() + r.method.size() + r.signature.size();
    for (const jni::Arg& a : r.args)
        if (auto* s = std::get_if<std::string>(&a)) n += s->size();
    return n;
}

// The newest records up to kMaxRecords and kMaxRecordBytes of text; older
// ones are dropped and counted.
template <class T>
class BoundedList {
public:
    void add(std::vector<T>&& items) {
        for (T& item : items) {
            // Measured before the move below, which may leave the item's strings empty.
            bytes_ += textBytes(item);
            items_.push_back(std::move(item));
            // Evicts from the front after each insertion. A single record over the byte limit is
            // still kept, hence the size test: 3 MiB held plus 2 MiB new drops the older one, but
            // a lone 5 MiB record stays.
            while (items_.size() > kMaxRecords || (bytes_ > kMaxRecordBytes && items_.size() > 1)) {
                bytes_ -= textBytes(items_.front());
                items_.pop_front();
                ++dropped_;
            }
        }
    }
    // The records and the count dropped since the last take; both restart.
    std::deque<T> take(long long& dropped) {
        std::deque<T> out;
        out.swap(items_);
        dropped = dropped_;
        dropped_ = 0;
        bytes_ = 0;
        return out;
    }

private:
    std::deque<T> items_;
    size_t bytes_ = 0;
    long long dropped_ = 0;
};

struct Records {
    std::mutex mutex;  // a driver may dump from another thread than the one that collects
    BoundedList<LogEntry> log;
    BoundedList<AudioCall> audio;
    BoundedList<jni::CallRecord> java;
};

// Allocated once and never deleted, so no destructor at exit can take the mutex away from code
// still collecting.
Records& records() {
    static Records* r = new Records();  // used until the very end of the process
    return *r;
}

// Writes one value for each of the four types tested. A new alternative in jni::Arg needs its own
// branch, or its argument would vanish from the array and shift those after it.
void writeJniArg(Json& json, const jni::Arg& a) {
    if (auto* s = std::get_if<std::string>(&a)) json.value(*s);
    else if (auto* i = std::get_if<int>(&a)) json.value(*i);
    else if (auto* b = std::get_if<bool>(&a)) json.value(*b);
    else if (auto* l = std::get_if<long long>(&a)) json.value(*l);
}

}  // namespace

void collectRecords() {
    Records& r = records();
    // Held across both taking and appending, so two threads collecting at once cannot add their
    // batches in the wrong order.
    std::lock_guard<std::mutex> lock(r.mutex);
    r.log.add(Log::takeCaptured());
    // With any other audio engine the cast gives null and the audio list gets nothing.
    if (auto* rec = dynamic_cast<RecordingAudioEngine*>(&audio())) r.audio.add(rec->takeCalls());
    r.java.add(jni::takeRecords());
}

std::string dumpJson(HostGame& game) {
    // Has to come before the block below: it takes the same mutex, which is not recursive. Taking
    // the lists also empties them, so a second dump straight after reports only what happened in
    // between.
    collectRecords();
    long long droppedLog = 0, droppedAudio = 0, droppedJava = 0;
    std::deque<LogEntry> logLines;
    std::deque<AudioCall> audioCalls;
    std::deque<jni::CallRecord> javaCalls;
    {
        Records& r = records();
        std::lock_guard<std::mutex> lock(r.mutex);
        logLines = r.log.take(droppedLog);
        audioCalls = r.audio.take(droppedAudio);
        javaCalls = r.java.take(droppedJava);
    }

    Json json;
    Director& director = Director::shared();
    Scene* running = director.getRunningScene();
    json.beginObject();
    json.key("scene").value(game.sceneName());
    json.key("stack").value((long long)director.stackDepth());
    if (running) {
        json.key("scale_y").value(running->getScaleY());
        json.key("anchor").beginArray().value(running->getAnchorPoint().x).value(running->getAnchorPoint().y).endArray();
    } else {
        json.key("scale_y").null();
        json.key("anchor").null();
    }

    json.key("settings").beginObject();
    for (const auto& [k, v] : Settings::shared().values()) {
        json.key(k);
        // Each case must write exactly one value, because the key before it is already out.
        switch (v.type) {
            case Settings::Type::Bool: json.value(v.b); break;
            case Settings::Type::Int: json.value((long long)v.i); break;
            case Settings::Type::Float: json.value(v.f); break;
        }
    }
    json.endObject();

    json.key("log").beginArray();
    for (const LogEntry& e : logLines) {
        json.beginObject();
        // Made into a string because a bare char would pick the int overload and print its code,
        // 73 for 'I'.
        json.key("priority").value(std::string(1, Log::priorityLetter(e.priority)));
        json.key("tag").value(e.tag);
        json.key("text").value(e.text);
        json.endObject();
    }
    json.endArray();

    json.key("audio").beginArray();
    for (const AudioCall& c : audioCalls) {
        json.beginObject();
        json.key("call").value(c.call);
        json.key("args").beginArray();
        for (const AudioCall::Arg& a : c.args) {
            if (a.kind == AudioCall::Arg::Text) json.value(a.text);
            else if (a.kind == AudioCall::Arg::Bool) json.value(a.flag);
            else if (double(float(a.number)) == a.number) json.value(float(a.number));  // 0.3f shows as 0.3
            else json.value(a.number);
        }
        json.endArray();
        json.key("id").value(c.id);
        json.endObject();
    }
    json.endArray();

    json.key("java").beginArray();
    for (const jni::CallRecord& r : javaCalls) {
        json.beginObject();
        json.key("class").value(r.className);
        json.key("method").value(r.method);
        json.key("signature").value(r.signature);
        json.key("args").beginArray();
        for (const jni::Arg& a : r.args) writeJniArg(json, a);
        json.endArray();
        json.key("found").value(r.found);
        json.key("static").value(r.isStatic);
        json.endObject();
    }
    json.endArray();

    // The key is absent when nothing was dropped; otherwise all three counts are written, zeros
    // included.
    if (droppedLog || droppedAudio || droppedJava) {
        // The oldest records since the last dump went to keep memory bounded.
        json.key("dropped").beginObject();
        json.key("log").value(droppedLog).key("audio").value(droppedAudio).key("java").value(droppedJava);
        json.endObject();
    }

    // The root object is still open, so the game adds its key and value pairs directly to it and
    // must close whatever it opens.
    game.addDumpFields(json);
    json.endObject();
    return json.str();
}

void openSettingsForOneInstance(const std::string& dir, files::DirectoryLock& lock) {
    Settings& settings = Settings::shared();
    // Settings that are already open stay as they are, and the lock is not tried.
    if (settings.isOpen()) return;
    long holder = 0;
    std::string why;
    // A lock that cannot be made (holder -1) is no other instance: store as usual.
    if (lock.tryAcquire(dir, holder, why) || holder < 0) {
        settings.open(dir);
        return;
    }
    std::string line = "progress is kept by the instance already running";
    // Reached with holder at zero or above. A positive one is named, as in (pid 4242); zero leaves
    // the line without a number.
    if (holder > 0) line += " (pid " + std::to_string(holder) + ")";
    settings.openReadOnly(dir, line);
}

}  // namespace engine::host
