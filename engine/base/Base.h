// Engine base: reference counting, geometry, logging and assertions, string and
// array objects, the notification centre, stored settings and the random source.
// Nothing here knows about drawing, SDL or any game.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {

// ---------------------------------------------------------------- ownership

// Intrusive reference count. A new object starts with one reference held by
// its creator; factories hand that reference to the autorelease pool, so an
// object nobody retains dies when the director drains the pool at frame end.
class Ref {
public:
    Ref();
    virtual ~Ref();
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    void release();      // deletes the object when the count reaches zero
    Ref* autorelease();  // hands one reference to the current pool
    unsigned retainCount() const { return refCount_; }

private:
    unsigned refCount_ = 1;
};

class AutoreleasePool {
public:
    static AutoreleasePool& shared();
    void add(Ref* object);
    void drain();           // releases every pooled reference once
    size_t size() const { return objects_.size(); }
    bool contains(const Ref* object) const;

private:
    std::vector<Ref*> objects_;
};

// Creates T with its constructor arguments, runs init() when T has one that
// returns bool, and returns it autoreleased (nullptr when init fails).
template <class T, class... Args>
T* createAutoreleased(Args&&... args) {
    T* object = new T(std::forward<Args>(args)...);
    if constexpr (requires(T* t) { { t->init() } -> std::convertible_to<bool>; }) {
        if (!object->init()) {
            delete object;
            return nullptr;
        }
    }
    object->autorelease();
    return object;
}

// Member-function callbacks. Game classes pass their own member functions; they
// are converted to these base forms with the helpers below.
using SelectorSchedule = void (Ref::*)(float dt);
using SelectorCall = void (Ref::*)();
using SelectorCallN = void (Ref::*)(class Node*);
using SelectorCallND = void (Ref::*)(class Node*, void*);
using SelectorCallO = void (Ref::*)(Ref*);
using SelectorMenu = void (Ref::*)(Ref* sender);

template <class T> SelectorSchedule scheduleSelector(void (T::*f)(float)) { return static_cast<SelectorSchedule>(f); }
template <class T> SelectorCall callSelector(void (T::*f)()) { return static_cast<SelectorCall>(f); }
template <class T> SelectorCallN callNSelector(void (T::*f)(Node*)) { return static_cast<SelectorCallN>(f); }
template <class T> SelectorCallND callNDSelector(void (T::*f)(Node*, void*)) { return static_cast<SelectorCallND>(f); }
template <class T> SelectorCallO callOSelector(void (T::*f)(Ref*)) { return static_cast<SelectorCallO>(f); }
template <class T> SelectorMenu menuSelector(void (T::*f)(Ref*)) { return static_cast<SelectorMenu>(f); }

// ---------------------------------------------------------------- geometry

struct Point {
    float x = 0, y = 0;
    Point() = default;
    Point(float x_, float y_) : x(x_), y(y_) {}
    Point operator+(const Point& o) const { return {x + o.x, y + o.y}; }
    Point operator-(const Point& o) const { return {x - o.x, y - o.y}; }
    Point operator*(float k) const { return {x * k, y * k}; }
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Point& o) const { return !(*this == o); }
};

struct Size {
    float width = 0, height = 0;
    Size() = default;
    Size(float w, float h) : width(w), height(h) {}
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
};

struct Rect {
    Point origin;
    Size size;
    Rect() = default;
    Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    float minX() const { return origin.x; }
    float maxX() const { return origin.x + size.width; }
    float minY() const { return origin.y; }
    float maxY() const { return origin.y + size.height; }
    // Inclusive on all four edges.
    bool containsPoint(const Point& p) const;
    bool intersects(const Rect& o) const;
};

struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
};
struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    static AffineTransform identity() { return {}; }
    Point apply(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Rect apply(const Rect& r) const;  // axis-aligned bounds of the transformed rect
    AffineTransform concat(const AffineTransform& parent) const;  // this, then parent
    AffineTransform inverse() const;
};

// ---------------------------------------------------------------- log and assert

enum class LogPriority { Verbose, Debug, Info, Warn, Error };

struct LogEntry {
    LogPriority priority;
    std::string tag;
    std::string text;
};

// One logger for the whole process. Lines go to stderr in logcat style
// ("D/tag: text") and to the log observer, when one is installed.
class Log {
public:
    static void write(LogPriority priority, const char* tag, const char* format, ...)
        __attribute__((format(printf, 3, 4)));
    static void writeV(LogPriority priority, const char* tag, const char* format, va_list args);
    static void setStderrEnabled(bool on);
    // Sees every line, in order, under the logger's lock (so it must not log).
    // One observer at a time; an empty function removes it.
    using Observer = std::function<void(const LogEntry&)>;
    static void setObserver(Observer observer);
    // The capture of tests and hosts, on top of the observer: every line from
    // now on is also appended to a list. Defined in engine/recorders/Recorders.cpp,
    // which the shipped library does not link.
    static void startCapture();
    static std::vector<LogEntry> takeCaptured();  // returns and clears the list
    static char priorityLetter(LogPriority p);
};

// Default tag of engine log lines.
inline constexpr const char* kEngineTag = "engine";

// A diagnostic line (what happened, for whoever reads the log).
#define ENGINE_LOG(...) ::engine::Log::write(::engine::LogPriority::Debug, ::engine::kEngineTag, __VA_ARGS__)

// One severity per kind of trouble, the same in every module (engine/README.md).
// Misuse of the engine: a null node, a bad argument, a call in the wrong state;
// the call is ignored or takes the default the line names.
inline constexpr LogPriority kMisuseSeverity = LogPriority::Error;
// A write that failed: settings, a picture; the line names the file, and what
// was there before is kept.
inline constexpr LogPriority kFailedWriteSeverity = LogPriority::Error;
// Bad input from outside: a missing or broken asset, stored settings that do
// not read, a stray touch, a bad script line; a safe default is used.
inline constexpr LogPriority kBadInputSeverity = LogPriority::Warn;

#define ENGINE_MISUSE(...) ::engine::Log::write(::engine::kMisuseSeverity, ::engine::kEngineTag, __VA_ARGS__)

// The assertion facility, for misuse found by a broken condition: logs
// "Assert failed: <message>" and then "<file> function:<function> line:<line>"
// (at the misuse severity), and goes on.
void assertFailed(const char* message, const char* file, const char* function, int line);

#define ENGINE_ASSERT(cond, msg)                                              \
    do {                                                                      \
        if (!(cond)) ::engine::assertFailed((msg), __FILE__, __func__, __LINE__); \
    } while (0)

// ---------------------------------------------------------------- objects

class String : public Ref {
public:
    static String* create(const std::string& text);  // autoreleased
    // printf-style; text longer than kMaxFormatLength bytes is cut there.
    static String* createWithFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static String* createWithFormatV(const char* format, va_list args);
    static constexpr size_t kMaxFormatLength = 1024 * 100;

    explicit String(std::string text = {}) : text_(std::move(text)) {}
    const char* c_str() const { return text_.c_str(); }
    const std::string& text() const { return text_; }
    void setText(const std::string& text) { text_ = text; }

private:
    std::string text_;
};

// Array of retained objects.
class Array : public Ref {
public:
    static Array* create();  // autoreleased
    ~Array() override;
    void add(Ref* object);   // retains; nullptr is ignored
    void removeAt(size_t index);
    void removeObject(Ref* object);
    void clear();
    size_t count() const { return items_.size(); }
    Ref* at(size_t index) const;  // nullptr when out of range
    bool contains(Ref* object) const;
    const std::vector<Ref*>& items() const { return items_; }

private:
    std::vector<Ref*> items_;
};

// Post by name with an object; observers are (target, member function) pairs.
class NotificationCenter {
public:
    static NotificationCenter& shared();
    void addObserver(Ref* target, SelectorCallO selector, const std::string& name);
    void removeObserver(Ref* target, const std::string& name);
    void removeAllObservers(Ref* target);
    void removeAll() { observers_.clear(); }  // observers and listeners
    void post(const std::string& name, Ref* object = nullptr);
    // Plain function observers, for code that is not a Ref.
    int addListener(const std::string& name, std::function<void(Ref*)> fn);
    void removeListener(int id);

private:
    struct Observer {
        Ref* target;
        SelectorCallO selector;
        std::string name;
        std::function<void(Ref*)> fn;
        int id;
    };
    std::vector<Observer> observers_;
    int nextId_ = 1;
};

// ---------------------------------------------------------------- stored settings

// Typed values by key, kept in memory and written to one file on flush. The
// write is atomic (a temp file of its own, fsync, rename over a regular file
// only), so a crash or a second writer leaves one whole flushed file. A
// damaged file gives defaults and one log line and is moved aside (the earlier
// ones moved aside are kept, see files::moveAside); a file that cannot be read
// is never replaced by defaults. A read that fails for a passing reason (out
// of descriptors or memory, an I/O error) leaves the file where it is: the
// values stay in memory and the file is read again at the next flush, which
// writes only once it has been read.
class Settings {
public:
    static Settings& shared();
    // Loads <dir>/settings.txt; flushes go there from now on. Temp files of
    // writes that never finished are removed from the directory. With no
    // directory, or one where files cannot be created, the values are kept in
    // memory only (one line says so) until open() gets a usable one: the values
    // set meanwhile then meet the file's (a value the session set and never
    // changed from what it first read, the caller's default for a key it did
    // not have, never replaces a stored one; a counter keeps the file's value
    // plus what the session changed; any other value set goes over the file's),
    // kSettingsLoaded is posted so that readers take the stored values, and the
    // result is written there at once.
    void open(const std::string& writableDir);
    // The key's int value counts up and down (a score, hints left): see open().
    void declareCounter(const std::string& key);
    // Loads the file but never writes it: another process stores there.
    void openReadOnly(const std::string& writableDir, const std::string& why);
    bool isOpen() const { return mode_ != Mode::Closed; }
    // Flushes reach a file.
    bool isWritable() const { return mode_ == Mode::File; }
    const std::string& path() const { return path_; }  // "" while in memory only

    int getInt(const std::string& key, int defaultValue = 0) const;
    float getFloat(const std::string& key, float defaultValue = 0.0f) const;
    bool getBool(const std::string& key, bool defaultValue = false) const;
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    void setBool(const std::string& key, bool value);
    // Writes the file. Returns false when nothing was written (the write
    // failed, or there is no file to write); the previous file is untouched.
    // While flushes are deferred it only asks for the write, and returns
    // whether the values have a file to go to.
    bool flush();
    // A host whose frames come from outside (the device's natives) defers
    // flushes and calls storeRequested() at each frame's end, at a pause and
    // at the end: however many flushes a frame asks for, one write (a temp
    // file synced and renamed) stores them. Turning it off stores what was
    // asked. close() turns it off.
    void setFlushesDeferred(bool on);
    bool flushesDeferred() const { return deferred_; }
    // Writes now if a flush was asked for since the last write (true when
    // written). A failed write leaves the values unsaved in memory: the next
    // flush asked for writes them with the rest.
    bool storeRequested();
    bool storeAsked() const { return storeAsked_; }
    // Files written since the process began (each a synced temp file renamed
    // over the last).
    uint64_t filesWritten() const { return filesWritten_; }

    enum class Type { Int, Float, Bool };
    struct Value {
        Type type = Type::Int;
        union {
            int i = 0;
            float f;
            bool b;
        };
        std::string text() const;  // as in the file: "12", "0.91", "true"
    };
    const std::map<std::string, Value>& values() const { return values_; }
    // Back to closed: no file, no values; the next open starts afresh.
    void close();

private:
    enum class Mode { Closed, Memory, ReadOnly, File };
    enum class Read { Values, Nothing, LeftThere };
    void set(const std::string& key, const Value& value);
    const Value* typed(const std::string& key, const Value& byDefault) const;
    void noteBase(const std::string& key, const std::optional<Value>& value) const;
    Read readStored(std::map<std::string, Value>& stored, bool again);
    void takeStored(bool newToReaders, bool again);
    Value merged(const std::string& key, const Value& session, const std::optional<Value>& base,
                 const Value& stored) const;
    bool write();

    Mode mode_ = Mode::Closed;
    std::string path_;
    std::map<std::string, Value> values_;
    std::vector<std::string> unsaved_;  // keys set since the last write, for a late directory
    // What each key touched since the values were last in step with a file
    // held then (nullopt: nothing), or the default its first reader was given.
    mutable std::map<std::string, std::optional<Value>> base_;
    std::set<std::string> counters_;
    bool toldNotWritten_ = false;
    std::string unusable_;  // the file and why its directory cannot be had, for the first flush
    std::string readAgain_;  // a file left where it is after a passing read error
    bool deferred_ = false;
    bool storeAsked_ = false;
    uint64_t filesWritten_ = 0;
};

// Posted (no object) when stored values came in after the values were kept in
// memory: a late open(), or a file read again after a passing error.
inline constexpr const char* kSettingsLoaded = "settings_loaded";

// ---------------------------------------------------------------- random

// The platform random source (arc4random on Android). Tests install a seeded one.
class Random {
public:
    static uint32_t next32();
    static void seed(uint64_t seed);  // switches to a deterministic generator
    static void useSystem();          // back to the system source
    static bool isSeeded();
    // A seed drawn from the system source, for a run that must be replayable.
    static uint64_t drawSeed();
    // Sees every seed given, on the seeding thread (a session record keeps
    // them); nullptr removes it.
    static void setSeedObserver(void (*observer)(uint64_t seed));
};

// ---------------------------------------------------------------- utilities

std::string formatV(const char* format, va_list args);
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace engine
