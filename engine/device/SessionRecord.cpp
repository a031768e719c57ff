// The session record's ring and the device's one record (see SessionRecord.h).
#include "engine/device/SessionRecord.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "engine/base/Files.h"
#include "engine/base/Format.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Settings.h"
#include "engine/director/Director.h"
#include "engine/jni/Jni.h"

namespace engine::session {

namespace {

constexpr const char* kTag = "SessionRecord";
// Room kept for the comment that counts what was dropped.
constexpr size_t kCommentRoom = 160;

}  // namespace

// ------------------------------------------------------------------ the ring

size_t Record::Entry::bytes() const {
    // Must match what text() writes for the entry, since the size bound rests on these sums. Ten
    // frames whose length prints as "0.5" make "frame 0.5 10" and a newline: 6 + 3 + 1, then 1 +
    // 2, so 13 bytes.
    if (count == 0) return text.size() + 1;
    size_t n = 6 + shortestText(seconds).size() + 1;  // "frame " DT "\n"
    if (count > 1) n += 1 + std::to_string(count).size();
    return n;
}

Record::Record(size_t maxBytes, double keptSeconds) : maxBytes_(maxBytes), keptSeconds_(keptSeconds) {}

void Record::add(Entry entry) {
    // The 1 is for the newline. A line that would overfill the launch text goes to the ring
    // instead, where it can be dropped later.
    if (!framed_ && entry.count == 0 && launch_.size() + entry.text.size() + 1 <= kMaxLaunchBytes) {
        launch_ += entry.text;
        launch_ += '\n';
        return;
    }
    bodyBytes_ += entry.bytes();
    // A text line has count 0 and so adds no frame time.
    bodySeconds_ += double(entry.seconds) * entry.count;
    body_.push_back(std::move(entry));
    trim();
}

// Runs after each growth of the ring. The comparison before subtracting keeps the unsigned room
// from wrapping when launch text and comment room exceed the bound; the room is then 0 and the
// ring empties. With the default bound and a full launch text, 1048576 - 16384 - 160 leaves
// 1032032 bytes.
void Record::trim() {
    // The launch lines always stay; the oldest of the rest go first, whole.
    const size_t room = maxBytes_ > launch_.size() + kCommentRoom ? maxBytes_ - launch_.size() - kCommentRoom : 0;
    while (!body_.empty() && (bodyBytes_ > room || bodySeconds_ > keptSeconds_)) {
        // The reference dies with pop_front, so the sums and drop counters are updated from it
        // first.
        const Entry& e = body_.front();
        bodyBytes_ -= e.bytes();
        bodySeconds_ -= double(e.seconds) * e.count;
        if (e.count) droppedFrames_ += e.count;
        else ++droppedLines_;
        body_.pop_front();
    }
    if (body_.empty()) bodySeconds_ = 0;  // no drift from the sums
}

// Held apart from the ring until the next line() or frame() flushes it; until then text() and
// bytes() leave it out.
void Record::returned(const std::string& text) {
    pendingReturns_ += text;
    pendingReturns_ += '\n';
}

void Record::line(const std::string& text) {
    flushReturns();
    add(Entry{text, 0, 0});
}

// Each pending return becomes an entry of its own, so trimming can drop them one at a time. Every
// one was stored with a closing newline, so the search always finds an end.
void Record::flushReturns() {
    if (!pendingReturns_.empty()) {
        std::string returns;
        returns.swap(pendingReturns_);
        size_t start = 0;
        while (start < returns.size()) {
            const size_t end = returns.find('\n', start);
            add(Entry{returns.substr(start, end - start), 0, 0});
            start = end + 1;
        }
    }
}

void Record::frame(float seconds) {
    // Flushed before framed_ is set, so returns that came ahead of the first frame can still join
    // the launch text.
    flushReturns();
    framed_ = true;
    if (!body_.empty()) {
        Entry& last = body_.back();
        // Lengths are compared by their bits, so only identical floats share a run and a NaN can
        // still match itself. A full counter starts a new entry instead of wrapping to 0, which
        // would turn the run into a text line.
        if (last.count > 0 && std::memcmp(&last.seconds, &seconds, sizeof seconds) == 0 && last.count < UINT32_MAX) {
            // The entry's size is taken out and added back because the count's text grows: going
            // from 1 to 2 frames adds a space and a digit, from 9 to 10 one more digit.
            bodyBytes_ -= last.bytes();
            ++last.count;
            bodyBytes_ += last.bytes();
            bodySeconds_ += seconds;
            trim();
            return;
        }
    }
    add(Entry{std::string(), seconds, 1});
}

// Empty while nothing was dropped. The default limits print as 10 minutes and 1024 KiB. text()
// puts it after the launch lines, where the gap is.
std::string Record::droppedComment() const {
    if (!droppedLines_ && !droppedFrames_) return {};
    return "# " + std::to_string(droppedFrames_) + " earlier frames and " + std::to_string(droppedLines_) +
           " earlier lines dropped (the record keeps the newest " + std::to_string(int(keptSeconds_ / 60)) +
           " minutes, at most " + std::to_string(maxBytes_ / 1024) + " KiB)\n";
}

std::string Record::text() const {
    std::string out;
    out.reserve(launch_.size() + kCommentRoom + bodyBytes_);
    out += launch_;
    out += droppedComment();
    for (const Entry& e : body_) {
        if (e.count == 0) {
            out += e.text;
        } else {
            out += "frame ";
            out += shortestText(e.seconds);
            if (e.count > 1) {
                out += ' ';
                out += std::to_string(e.count);
            }
        }
        out += '\n';
    }
    return out;
}

// The length text() would have, found without building it.
size_t Record::bytes() const { return launch_.size() + droppedComment().size() + bodyBytes_; }

// Keeps the limits but resets framed_ too, so new lines count as launch lines again.
void Record::clear() { *this = Record(maxBytes_, keptSeconds_); }

// ------------------------------------------------------------------ the device's record

namespace {

void onSeed(uint64_t seed);
void onReturn(const char* className, const char* method, const jni::ReturnValue& value);

// Constructing it registers both observers. The mutex guards the plain fields; the two atomics are
// also read without it, so wanted() and recording() stay cheap on any thread.
struct State {
    State() {
        Random::setSeedObserver(&onSeed);
        jni::setReturnObserver(&onReturn);
    }
    std::mutex mutex;
    Record record;
    std::atomic<bool> on{false};
    std::atomic<bool> wanted{true};  // on, or launch lines still taken
    bool chosen = false;             // the shell's native decided
    const void* lastScene = nullptr;
    bool noDirectorySaid = false;
};

State& state() {
    static State* s = new State();  // never destroyed (engine/README.md, "Lifetimes")
    return *s;
}

// Callers hold the mutex. With recording off, lines are wanted until the first frame or until the
// record reaches kMaxLaunchBytes.
void refreshWanted(State& s) {
    s.wanted.store(s.on.load() || (!s.record.hasFrames() && s.record.bytes() < kMaxLaunchBytes));
}

void onSeed(uint64_t seed) {
    if (wanted()) note("seed " + std::to_string(seed));
}

void onReturn(const char* className, const char* method, const jni::ReturnValue& value) {
    if (!wanted()) return;
    // Only the part after the last slash is kept: org/lumo/engine/EngineHelper becomes
    // EngineHelper.
    const char* slash = std::strrchr(className, '/');
    std::string line = "java-return ";
    line += slash ? slash + 1 : className;
    line += '.';
    line += method;
    line += ' ';
    switch (value.kind) {
        case jni::ReturnValue::Kind::Int: line += std::to_string(value.i); break;
        case jni::ReturnValue::Kind::Bool: line += value.b ? "true" : "false"; break;
        case jni::ReturnValue::Kind::Float: line += shortestText(value.f); break;
        case jni::ReturnValue::Kind::Object: line += value.b ? "object" : "null"; break;
    }
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.record.returned(line);
}

// The directory the stored settings go to: where a phone's app may write.
std::string recordPath() {
    // An empty path tells store() that there is nowhere to write.
    const Settings& settings = Settings::shared();
    if (!settings.isWritable() || settings.path().empty()) return {};
    return files::directoryOf(settings.path()) + "/" + kRecordFile;
}

}  // namespace

// The first call to state() builds the record and so hooks up the observers; later calls change
// nothing.
void observe() { (void)state(); }

// Only a quick hint that spares callers building a line; note() and frameDrawn() check again under
// the lock.
bool wanted() { return state().wanted.load(std::memory_order_relaxed); }

bool recording() { return state().on.load(std::memory_order_relaxed); }

void setRecording(bool on) {
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.chosen = true;
        // Launch lines were kept but the frames since then were not, so a late start leaves a
        // marker in the record. Switching on before the first frame, or when already on, adds
        // none.
        if (on && !s.on.load() && s.record.hasFrames())
            s.record.line("# recording began here, at frame " + std::to_string(Director::shared().frameCount()) +
                          ": a replay from the launch lines above plays another session up to here");
        s.on.store(on);
        refreshWanted(s);
    }
    ENGINE_LOG("session record %s", on ? "on" : "off");
}

// A missing key or a value that is not a bool counts as off. chosen stays false here, so the shell
// can still override the stored value afterwards.
void takeStoredSwitch() {
    State& s = state();
    bool on = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.chosen) return;
        const auto& values = Settings::shared().values();
        auto it = values.find("Record_Session");
        on = it != values.end() && it->second.type == Settings::Type::Bool && it->second.b;
        if (on == s.on.load()) return;
        s.on.store(on);
        refreshWanted(s);
    }
    ENGINE_LOG("session record %s (stored \"Record_Session\")", on ? "on" : "off");
}

void note(const std::string& line) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.wanted.load()) return;
    // The explicit length 3 keeps the NUL in the search set; a plain literal would end before it.
    // "a\nb" is recorded as "a?b".
    if (line.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
        // A path or text from outside must not end the line (or the file's text).
        std::string one = line;
        for (char& c : one)
            if (c == '\r' || c == '\n' || c == '\0') c = '?';
        s.record.line(one);
    } else {
        s.record.line(line);
    }
    refreshWanted(s);
}

// note() takes the lock for each value, so the mutex must not be held here.
void noteStoredValues() {
    if (!wanted()) return;
    for (const auto& [key, value] : Settings::shared().values()) {
        // Keys are the game's own words; one that could break the line is left out.
        if (key.empty() || key.find_first_of(" \t\r\n#") != std::string::npos) continue;
        const char* type = value.type == Settings::Type::Bool    ? "bool"
                           : value.type == Settings::Type::Float ? "float"
                                                                 : "int";
        note("setting " + key + " " + type + " " +
             (value.type == Settings::Type::Float ? shortestText(value.f) : value.text()));
    }
}

void frameDrawn(float seconds) {
    State& s = state();
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.wanted.load()) return;
        s.record.frame(seconds);
        refreshWanted(s);
        // The scene pointer is only compared, never followed. lastScene starts as null, so the
        // first running scene counts as a change.
        const void* running = Director::shared().getRunningScene();
        changed = running != s.lastScene;
        s.lastScene = running;
    }
    // store() locks the same non-recursive mutex, so it has to run after the block above has
    // released it.
    if (changed) store();
}

// The text is copied under the lock and written after its release, so an observer on another
// thread never waits for the disk. With recording off nothing is written, even if launch lines are
// held.
void store() {
    State& s = state();
    std::string text;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.on.load()) return;
        text = s.record.text();
    }
    const std::string path = recordPath();
    if (path.empty()) {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.noDirectorySaid) {
            s.noDirectorySaid = true;
            Log::write(kBadInputSeverity, kTag, "no writable directory: the session record is not written");
        }
        return;
    }
    files::writeAtomically(path, text.data(), text.size());
}

std::string text() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.record.text();
}

// wanted is refreshed last because it depends on the cleared record and switch; it ends up true
// again. The observers stay registered.
void reset() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.record.clear();
    s.on.store(false);
    s.chosen = false;
    s.lastScene = nullptr;
    s.noDirectorySaid = false;
    refreshWanted(s);
}

}  // namespace engine::session
