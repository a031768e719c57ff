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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/base/Base.h"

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
                value = {Settings::Type::Int, text};
                break;
            case 'f':
                if (!parseFloat(text, f)) { why = "bad float"; return false; }
                value = {Settings::Type::Float, text};
                break;
            case 'b':
                if (!parseBool(text, b)) { why = "bad bool"; return false; }
                value = {Settings::Type::Bool, text};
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
        out += value.text;
        out += '\n';
    }
    char line[64];
    std::snprintf(line, sizeof line, "%s%016" PRIx64 "\n", kChecksumPrefix, fnv1a(out.data(), out.size()));
    out += line;
    return out;
}

bool writeAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

bool readAll(const std::string& path, std::string& out, int& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    out.clear();
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buffer, size_t(n));
        if (out.size() > kMaxFileBytes) {
            error = EFBIG;
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// mkdir -p: the host names the writable directory but need not create it.
bool makeDirectories(const std::string& dir) {
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    const size_t slash = dir.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makeDirectories(dir.substr(0, slash))) return false;
    return ::mkdir(dir.c_str(), 0755) == 0 || errno == EEXIST;
}

}  // namespace

Settings& Settings::shared() {
    static Settings settings;
    return settings;
}

void Settings::open(const std::string& writableDir) {
    std::string dir = writableDir;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    path_ = dir.empty() ? std::string(kFileName) : dir + "/" + kFileName;
    values_.clear();

    std::string data;
    int error = 0;
    if (!readAll(path_, data, error)) {
        // No file yet is the first launch, not a fault.
        if (error != ENOENT)
            Log::write(kBadInputSeverity, kEngineTag, "settings: cannot read %s (%s); using defaults", path_.c_str(),
                       std::strerror(error));
        return;
    }
    std::string why;
    if (!parseFile(data, values_, why)) {
        values_.clear();
        Log::write(kBadInputSeverity, kEngineTag, "settings: %s is corrupt (%s); using defaults", path_.c_str(),
                   why.c_str());
    }
}

int Settings::getInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    int v = 0;
    if (it->second.type != Type::Int || !parseInt(it->second.text, v)) {
        Log::write(kBadInputSeverity, kEngineTag, "settings: \"%s\" is not an int", key.c_str());
        return defaultValue;
    }
    return v;
}

float Settings::getFloat(const std::string& key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    float v = 0;
    if (it->second.type != Type::Float || !parseFloat(it->second.text, v)) {
        Log::write(kBadInputSeverity, kEngineTag, "settings: \"%s\" is not a float", key.c_str());
        return defaultValue;
    }
    return v;
}

bool Settings::getBool(const std::string& key, bool defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    bool v = false;
    if (it->second.type != Type::Bool || !parseBool(it->second.text, v)) {
        Log::write(kBadInputSeverity, kEngineTag, "settings: \"%s\" is not a bool", key.c_str());
        return defaultValue;
    }
    return v;
}

void Settings::setInt(const std::string& key, int value) { values_[key] = Value{Type::Int, std::to_string(value)}; }

void Settings::setFloat(const std::string& key, float value) { values_[key] = Value{Type::Float, floatText(value)}; }

void Settings::setBool(const std::string& key, bool value) {
    values_[key] = Value{Type::Bool, value ? "true" : "false"};
}

bool Settings::flush() {
    if (!isOpen()) {
        ENGINE_MISUSE("settings: flush before open; nothing written");
        return false;
    }
    const std::string data = serialize(values_);
    const std::string temp = path_ + ".tmp";
    const char* step = "create";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 && errno == ENOENT && makeDirectories(directoryOf(path_)))
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        step = "write";
        bool ok = writeAll(fd, data);
        if (ok) {
            step = "fsync";
            ok = ::fsync(fd) == 0;
        }
        const int savedErrno = errno;
        if (::close(fd) != 0 && ok) {
            step = "close";
            ok = false;
        } else {
            errno = savedErrno;
        }
        if (ok) {
            step = "rename";
            ok = ::rename(temp.c_str(), path_.c_str()) == 0;
        }
        if (ok) {
            // The rename is only durable once the directory entry is on disk too.
            const int dirFd = ::open(directoryOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dirFd >= 0) {
                if (::fsync(dirFd) != 0 && errno != EINVAL && errno != EROFS)
                    Log::write(kFailedWriteSeverity, kEngineTag, "settings: fsync of the directory of %s failed (%s)",
                               path_.c_str(), std::strerror(errno));
                ::close(dirFd);
            }
            return true;
        }
        const int failure = errno;
        ::unlink(temp.c_str());
        errno = failure;
    }
    Log::write(kFailedWriteSeverity, kEngineTag, "settings: cannot %s %s (%s); previous file kept", step, temp.c_str(),
               std::strerror(errno));
    return false;
}

void Settings::clearForTests() {
    path_.clear();
    values_.clear();
}

}  // namespace engine
