// Stored settings: typed values by key, flushed atomically to one file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine {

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

}  // namespace engine
