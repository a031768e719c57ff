// Stored settings: typed values by key in one text file.
//
// File format (all lines end with '\n'):
//   engine-settings 1
//   <type> <key> <value>        type i (int), f (float), b (bool); one per key
//   checksum <16 hex digits>    FNV-1a 64 of every byte before this line
// Keys are escaped: bytes outside '!'..'~' and '%' are written as %XX, so a key
// never contains a space or a line break. Floats are written with the fewest
// digits that read back to the same bits. A file that does not end in a
// matching checksum line is corrupt (a torn or truncated write, or junk).
#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/base/Settings.h"

namespace engine {

namespace {

constexpr const char* kFileName = "settings.txt";
constexpr const char* kHeader = "engine-settings 1\n";
constexpr const char* kChecksumPrefix = "checksum ";
constexpr size_t kMaxFileBytes = 4 * 1024 * 1024;

uint64_t fnv1a(const char* data, size_t size) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (size_t i = 0; i < size; ++i) {
        h ^= uint8_t(data[i]);
        h *= 0x100000001b3ULL;
    }
    return h;
}

std::string escapeKey(const std::string& key) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(key.size());
    for (unsigned char c : key) {
        if (c > ' ' && c <= '~' && c != '%') {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool unescapeKey(const std::string& text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size()) return false;
            const int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += char(hi * 16 + lo);
            i += 2;
        } else if (c > ' ' && c <= '~') {
            out += char(c);
        } else {
            return false;
        }
    }
    return true;
}

std::string floatText(float value) {
    // Shortest of %.1g..%.9g that reads back to the same float; %.9g always does.
    char buffer[64];
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, double(value));
        const float back = std::strtof(buffer, nullptr);
        if (std::memcmp(&back, &value, sizeof value) == 0 || (std::isnan(back) && std::isnan(value))) break;
    }
    return buffer;
}

bool parseInt(const std::string& text, int& out) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
    out = int(v);
    return true;
}

bool parseFloat(const std::string& text, float& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(text.c_str(), &end);
    // ERANGE for denormals is fine: the value read back is still the one written.
    if (*end != '\0') return false;
    out = v;
    return true;
}

bool parseBool(const std::string& text, bool& out) {
    if (text == "true") { out = true; return true; }
    if (text == "false") { out = false; return true; }
    return false;
}

// Parses a whole file; false (with a reason) when it is not a complete, intact one.
bool parseFile(const std::string& data, std::map<std::string, Settings::Value>& values, std::string& why) {
    const size_t headerLen = std::strlen(kHeader);
    if (data.compare(0, headerLen, kHeader) != 0) { why = "bad header"; return false; }
    if (data.empty() || data.back() != '\n') { why = "truncated"; return false; }
    const size_t lastStart = data.rfind('\n', data.size() - 2);
    if (lastStart == std::string::npos || lastStart + 1 < headerLen) { why = "no checksum"; return false; }
    const size_t checksumAt = lastStart + 1;
    const std::string last = data.substr(checksumAt, data.size() - 1 - checksumAt);
    const size_t prefixLen = std::strlen(kChecksumPrefix);
    if (last.compare(0, prefixLen, kChecksumPrefix) != 0 || last.size() != prefixLen + 16) {
        why = "no checksum";
        return false;
    }
    uint64_t stored = 0;
    for (size_t i = prefixLen; i < last.size(); ++i) {
        const int d = hexDigit(last[i]);
        if (d < 0) { why = "bad checksum"; return false; }
        stored = stored * 16 + uint64_t(d);
    }
    if (stored != fnv1a(data.data(), checksumAt)) { why = "checksum mismatch"; return false; }

    std::map<std::string, Settings::Value> parsed;
    size_t pos = headerLen;
    while (pos < checksumAt) {
        const size_t eol = data.find('\n', pos);
        const std::string line = data.substr(pos, eol - pos);
        pos = eol + 1;
        // "<t> <key> <value>"
        const size_t keyEnd = line.find(' ', 2);
        if (line.size() < 4 || line[1] != ' ' || keyEnd == std::string::npos) { why = "bad line"; return false; }
        std::string key;
        if (!unescapeKey(line.substr(2, keyEnd - 2), key)) { why = "bad key"; return false; }
        const std::string text = line.substr(keyEnd + 1);
        Settings::Value value;
        int i = 0;
        float f = 0;
        bool b = false;
        switch (line[0]) {
            case 'i':
                if (!parseInt(text, i)) { why = "bad int"; return false; }
                value.type = Settings::Type::Int;
                value.i = i;
                break;
            case 'f':
                if (!parseFloat(text, f)) { why = "bad float"; return false; }
                value.type = Settings::Type::Float;
                value.f = f;
                break;
            case 'b':
                if (!parseBool(text, b)) { why = "bad bool"; return false; }
                value.type = Settings::Type::Bool;
                value.b = b;
                break;
            default: why = "bad type"; return false;
        }
        parsed[key] = value;
    }
    values.swap(parsed);
    return true;
}

std::string serialize(const std::map<std::string, Settings::Value>& values) {
    std::string out = kHeader;
    for (const auto& [key, value] : values) {
        const char type = value.type == Settings::Type::Int ? 'i' : value.type == Settings::Type::Float ? 'f' : 'b';
        out += type;
        out += ' ';
        out += escapeKey(key);
        out += ' ';
        out += value.text();
        out += '\n';
    }
    char line[64];
    std::snprintf(line, sizeof line, "%s%016" PRIx64 "\n", kChecksumPrefix, fnv1a(out.data(), out.size()));
    out += line;
    return out;
}

}  // namespace

Settings& Settings::shared() {
    static Settings* settings = new Settings();  // never destroyed (engine/README.md, "Lifetimes")
    return *settings;
}

std::string Settings::Value::text() const {
    switch (type) {
        case Type::Int: return std::to_string(i);
        case Type::Float: return floatText(f);
        case Type::Bool: return b ? "true" : "false";
    }
    return "";
}

namespace {

bool sameValue(const Settings::Value& a, const Settings::Value& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
        case Settings::Type::Int: return a.i == b.i;
        case Settings::Type::Float: return std::memcmp(&a.f, &b.f, sizeof a.f) == 0;
        case Settings::Type::Bool: return a.b == b.b;
    }
    return false;
}

std::string withoutTrailingSlashes(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

}  // namespace

void Settings::open(const std::string& writableDir) {
    const Mode before = mode_;
    const std::string pathBefore = path_;
    const std::string dir = withoutTrailingSlashes(writableDir);
    toldNotWritten_ = false;
    unusable_.clear();
    readAgain_.clear();
    if (dir.empty() || !files::makeDirectories(dir)) {
        // Nothing is written anywhere else instead (least of all relative to
        // the working directory); what is in memory stays there, unsaved.
        mode_ = Mode::Memory;
        path_.clear();
        if (dir.empty()) {
            Log::write(kBadInputSeverity, kEngineTag, "settings: no writable directory yet; progress is kept in memory");
        } else {
            // Said by the first flush: it is that write which fails.
            unusable_ = dir + "/" + kFileName + ": " + dir + " is not a directory and cannot be made one (" +
                        std::strerror(errno) + ")";
        }
        return;
    }
    if (const size_t stale = files::removeStaleTemps(dir))
        ENGINE_LOG("settings: removed %zu temp files of writes that never finished from %s", stale, dir.c_str());
    std::string why;
    const bool writable = files::isWritableDirectory(dir, why);
    path_ = dir + "/" + kFileName;
    mode_ = Mode::File;
    // Another directory's stored progress is as new to the game as a late
    // one's: readers take it, and what the session did since its last store
    // goes on top (see merged()), never the values that came from elsewhere.
    takeStored(before == Mode::Memory || (before == Mode::File && pathBefore != path_), false);
    // Left in memory, the read's own line said why.
    if (!writable && mode_ == Mode::File)
        Log::write(kBadInputSeverity, kEngineTag, "settings: %s cannot be written now: %s; progress is kept in memory",
                   dir.c_str(), why.c_str());
    if (mode_ == Mode::File && !unsaved_.empty()) {
        ENGINE_LOG("settings: %zu values kept in memory go to %s", unsaved_.size(), path_.c_str());
        write();
    }
}

void Settings::openReadOnly(const std::string& writableDir, const std::string& why) {
    unusable_.clear();
    readAgain_.clear();
    const std::string dir = withoutTrailingSlashes(writableDir);
    unsaved_.clear();
    base_.clear();
    toldNotWritten_ = false;
    path_ = (dir.empty() ? std::string(".") : dir) + "/" + kFileName;
    mode_ = Mode::ReadOnly;
    values_.clear();
    readStored(values_, false);
    Log::write(LogPriority::Warn, kEngineTag, "settings: %s; nothing is stored from this process", why.c_str());
}

void Settings::declareCounter(const std::string& key) { counters_.insert(key); }

// A value the session set before it could be stored, against the file's
// value of the same key. Conservative: the file's value goes only where the
// session changed it on purpose.
Settings::Value Settings::merged(const std::string& key, const Value& session, const std::optional<Value>& base,
                                 const Value& stored) const {
    // Still what the session started from (the default a reader was given
    // for a key it did not have yet, or a value read and given back): such a
    // value says nothing, so the stored one stays.
    if (base && sameValue(session, *base)) return stored;
    // A score earned or hints spent before the file was at hand are the
    // session's changes to the stored count, not a new count: they are added
    // to it (within the int range).
    if (counters_.count(key) && base && base->type == Type::Int && session.type == Type::Int &&
        stored.type == Type::Int) {
        const long long sum = (long long)stored.i + ((long long)session.i - (long long)base->i);
        Value v = stored;
        v.i = int(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, sum)));
        return v;
    }
    // Set this session on purpose (the launch's resets, a Java report): it
    // is newer than the file's.
    return session;
}

// Reads path_ and lays the values set meanwhile over the file's (see
// merged()). A file that is left where it is keeps the values in memory.
void Settings::takeStored(bool newToReaders, bool again) {
    std::map<std::string, Value> stored;
    if (readStored(stored, again) == Read::LeftThere) {
        mode_ = Mode::Memory;
        path_.clear();
        return;
    }
    if (again) ENGINE_LOG("settings: %s reads again; progress is stored there", path_.c_str());
    std::map<std::string, Value> result = stored;
    std::map<std::string, std::optional<Value>> bases;
    for (const std::string& key : unsaved_) {
        auto it = values_.find(key);
        if (it == values_.end()) continue;
        auto inFile = stored.find(key);
        auto base = base_.find(key);
        result[key] = inFile == stored.end()
                          ? it->second
                          : merged(key, it->second, base == base_.end() ? std::nullopt : base->second, inFile->second);
        // In step with this file now, but for these keys.
        bases[key] = inFile == stored.end() ? std::nullopt : std::optional<Value>(inFile->second);
    }
    values_.swap(result);
    base_.swap(bases);
    if (newToReaders && !stored.empty()) NotificationCenter::shared().post(kSettingsLoaded);
}

// Reads path_ into `stored`. A file that exists but cannot be used is never
// left where the next flush would replace it: it is moved aside, or else it
// stays where it is and the values stay in memory (LeftThere). A read that
// failed for a passing reason is tried again at the next flush (`again`: this
// is such a try, and the first one said so already).
Settings::Read Settings::readStored(std::map<std::string, Value>& stored, bool again) {
    stored.clear();
    std::vector<uint8_t> bytes;
    int error = 0;
    const files::ReadStatus status = files::readRegularFile(path_, kMaxFileBytes, bytes, &error);
    if (status == files::ReadStatus::Missing) return Read::Nothing;  // the first launch, not a fault

    std::string problem;
    const char* reason = nullptr;
    if (status == files::ReadStatus::Ok) {
        const std::string data(bytes.begin(), bytes.end());
        std::string why;
        if (parseFile(data, stored, why)) return Read::Values;
        stored.clear();
        problem = "is corrupt (" + why + ")";
        reason = "corrupt";
    } else if (status == files::ReadStatus::NotRegular) {
        problem = "is not a regular file";
    } else if (status == files::ReadStatus::TooLarge) {
        problem = "cannot be read (too large)";
        reason = "too-large";
    } else if (files::isPassingError(error)) {
        // Nothing is known about the file: it stays as it is, and so does
        // every value in memory, until it reads.
        if (mode_ == Mode::ReadOnly) {
            Log::write(kBadInputSeverity, kEngineTag, "settings: %s cannot be read now (%s); using defaults",
                       path_.c_str(), std::strerror(error));
            return Read::Nothing;
        }
        if (!again)
            Log::write(kBadInputSeverity, kEngineTag,
                       "settings: %s cannot be read now (%s); left where it is, progress kept in memory until it reads",
                       path_.c_str(), std::strerror(error));
        readAgain_ = path_;
        return Read::LeftThere;
    } else {
        problem = std::string("cannot be read (") + std::strerror(error) + ")";
        reason = "unreadable";
    }

    // Never moved or written: what stands there is not ours, or we may not.
    if (mode_ == Mode::ReadOnly || !reason) {
        Log::write(kBadInputSeverity, kEngineTag, "settings: %s %s; left alone, using defaults%s", path_.c_str(),
                   problem.c_str(), mode_ == Mode::ReadOnly ? "" : ", progress kept in memory");
        return mode_ == Mode::ReadOnly ? Read::Nothing : Read::LeftThere;
    }
    std::string movedTo;
    if (files::moveAside(path_, reason, movedTo)) {
        Log::write(kBadInputSeverity, kEngineTag, "settings: %s %s; moved to %s, using defaults", path_.c_str(),
                   problem.c_str(), movedTo.c_str());
        return Read::Nothing;
    }
    Log::write(kBadInputSeverity, kEngineTag,
               "settings: %s %s and cannot be moved aside (%s); left alone, using defaults, progress kept in memory",
               path_.c_str(), problem.c_str(), std::strerror(errno));
    return Read::LeftThere;
}

namespace {

Settings::Value intValue(int i) {
    Settings::Value v;
    v.type = Settings::Type::Int;
    v.i = i;
    return v;
}

Settings::Value floatValue(float f) {
    Settings::Value v;
    v.type = Settings::Type::Float;
    v.f = f;
    return v;
}

Settings::Value boolValue(bool b) {
    Settings::Value v;
    v.type = Settings::Type::Bool;
    v.b = b;
    return v;
}

const char* typeName(Settings::Type type) {
    switch (type) {
        case Settings::Type::Int: return "an int";
        case Settings::Type::Float: return "a float";
        case Settings::Type::Bool: return "a bool";
    }
    return "?";
}

}  // namespace

// The key's value when it has the type of `byDefault`, else null (and the
// caller gives its default). A key not there notes that default as what the
// session started from.
const Settings::Value* Settings::typed(const std::string& key, const Value& byDefault) const {
    auto it = values_.find(key);
    if (it == values_.end()) {
        noteBase(key, byDefault);
        return nullptr;
    }
    if (it->second.type != byDefault.type) {
        Log::write(kBadInputSeverity, kEngineTag, "settings: \"%s\" is not %s", key.c_str(), typeName(byDefault.type));
        return nullptr;
    }
    return &it->second;
}

int Settings::getInt(const std::string& key, int defaultValue) const {
    const Value* v = typed(key, intValue(defaultValue));
    return v ? v->i : defaultValue;
}

float Settings::getFloat(const std::string& key, float defaultValue) const {
    const Value* v = typed(key, floatValue(defaultValue));
    return v ? v->f : defaultValue;
}

bool Settings::getBool(const std::string& key, bool defaultValue) const {
    const Value* v = typed(key, boolValue(defaultValue));
    return v ? v->b : defaultValue;
}

// The first touch of a key since the values were in step with a file.
void Settings::noteBase(const std::string& key, const std::optional<Value>& value) const {
    if (!base_.count(key)) base_[key] = value;
}

void Settings::set(const std::string& key, const Value& value) {
    auto it = values_.find(key);
    noteBase(key, it == values_.end() ? std::nullopt : std::optional<Value>(it->second));
    values_[key] = value;
    if (std::find(unsaved_.begin(), unsaved_.end(), key) == unsaved_.end()) unsaved_.push_back(key);
}

void Settings::setInt(const std::string& key, int value) { set(key, intValue(value)); }
void Settings::setFloat(const std::string& key, float value) { set(key, floatValue(value)); }
void Settings::setBool(const std::string& key, bool value) { set(key, boolValue(value)); }

bool Settings::flush() {
    if (deferred_) {
        storeAsked_ = true;
        return mode_ == Mode::File || !readAgain_.empty();
    }
    return write();
}

void Settings::setFlushesDeferred(bool on) {
    deferred_ = on;
    if (!on) storeRequested();
}

bool Settings::storeRequested() {
    if (!storeAsked_) return false;
    return write();
}

bool Settings::write() {
    storeAsked_ = false;
    if (mode_ == Mode::Memory && !readAgain_.empty()) {
        // Written only once the file there has been read: what it holds
        // meets the values kept meanwhile first.
        path_ = readAgain_;
        readAgain_.clear();
        mode_ = Mode::File;
        takeStored(true, true);
    }
    if (mode_ != Mode::File) {
        // Once: the memory and read-only modes said so when they began, or
        // say it here.
        if (!toldNotWritten_) {
            if (mode_ == Mode::Closed) ENGINE_MISUSE("settings: flush before open; values kept in memory");
            if (!unusable_.empty())
                Log::write(kFailedWriteSeverity, kEngineTag, "settings: cannot write %s; progress is kept in memory",
                           unusable_.c_str());
        }
        toldNotWritten_ = true;
        return false;
    }
    const std::string data = serialize(values_);
    const bool ok = files::writeAtomically(path_, data.data(), data.size());
    if (ok) {
        unsaved_.clear();
        base_.clear();
        ++filesWritten_;
    }
    return ok;
}

void Settings::close() {
    // What was asked for is stored before the values go.
    setFlushesDeferred(false);
    mode_ = Mode::Closed;
    unusable_.clear();
    readAgain_.clear();
    path_.clear();
    values_.clear();
    unsaved_.clear();
    base_.clear();
    counters_.clear();
    toldNotWritten_ = false;
}

}  // namespace engine
