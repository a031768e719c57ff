// Stored files: exclusive temp files, renames only over regular files, reads
// that never follow a final link nor block on a FIFO.

// A 32-bit C library's readdir and stat fail (EOVERFLOW) on a file system with
// 64-bit inode numbers unless they are the 64-bit ones.
#ifndef _FILE_OFFSET_BITS
#define _FILE_OFFSET_BITS 64
#endif
#include "engine/base/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <ctime>
#include <utility>

#include "engine/base/Log.h"

namespace engine::files {

namespace {

// Loads and stores whole files, judging what stands at a path with lstat before acting on it. A
// write runs from that look through createTemp, writeAll, fsync and close to replaceRegular and
// syncDirectory, and a failure after the temp file exists unlinks it. Reads check the name first
// and the opened descriptor again. The helpers report failure through errno or a returned errno
// value, so callers must take it before another system call changes it. Between calls, only the
// suffix counter and a DirectoryLock's descriptor persist.
const char* kindOf(mode_t mode) {
    if (S_ISLNK(mode)) return "symlink";
    if (S_ISDIR(mode)) return "directory";
    if (S_ISFIFO(mode)) return "FIFO";
    if (S_ISSOCK(mode)) return "socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "device";
    return "special file";
}

// write() may take fewer bytes than asked, so the rest is offered again: if 4096 of 10000 bytes go
// out, the next call asks for 5904. A size of zero succeeds without a call.
bool writeAll(int fd, const uint8_t* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A zero return sets no errno, so one is supplied for the caller's log line; carrying on
        // instead could loop forever.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// A name no other writer (thread or process) picks at the same time; the
// exclusive create catches the rare clash anyway.
std::string uniqueSuffix() {
    static std::atomic<uint64_t> counter{0};
    // The pid in the upper half separates processes, and the atomic counter separates calls within
    // one process.
    uint64_t x = uint64_t(::getpid()) << 32 ^ counter.fetch_add(1) ^
                 uint64_t(std::chrono::steady_clock::now().time_since_epoch().count()) * 0x9E3779B97F4A7C15ULL;
    // Folds high bits down before the cut to 48 bits below, which would otherwise drop the upper
    // half of the pid field.
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 29;
    char text[24];
    // 48 bits print as exactly 12 hex digits, zero-padded, so 0x1f becomes 00000000001f.
    std::snprintf(text, sizeof text, "%012llx", static_cast<unsigned long long>(x & 0xFFFFFFFFFFFFULL));
    return text;
}

constexpr size_t kSuffixDigits = 12;
constexpr const char* kTempEnd = ".tmp";

// "<name>.<12 lowercase hex digits>.tmp", as createTemp names them.
bool isTempName(const std::string& name) {
    const size_t endLen = std::strlen(kTempEnd), tail = 1 + kSuffixDigits + endLen;
    if (name.size() <= tail || name.compare(name.size() - endLen, endLen, kTempEnd) != 0) return false;
    const size_t dot = name.size() - tail;
    if (name[dot] != '.') return false;
    for (size_t i = dot + 1; i < dot + 1 + kSuffixDigits; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i])) || std::isupper(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// A temp file this young may be one whose writer has not locked it yet.
constexpr time_t kStaleTempAgeSeconds = 2;

// Creates a new file exclusively next to `path` and locks it for as long as
// the descriptor is open, so that removeStaleTemps can tell a live writer's
// temp file from a dead one's; -1 (errno kept) on failure.
int createTemp(const std::string& path, std::string& temp) {
    for (int attempt = 0; attempt < 32; ++attempt) {
        temp = path + "." + uniqueSuffix() + kTempEnd;
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // Where the file system has no locks the age alone keeps it.
            (void)::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST) return fd;
    }
    errno = EEXIST;
    return -1;
}

// rename() that fails with EEXIST instead of replacing something that
// appeared at `to` since it was checked; plain rename() where the kernel or
// file system has no such mode.
int renameNoReplace(const char* from, const char* to) {
#if defined(SYS_renameat2)
    constexpr unsigned kNoReplace = 1;  // RENAME_NOREPLACE
    if (::syscall(SYS_renameat2, AT_FDCWD, from, AT_FDCWD, to, kNoReplace) == 0) return 0;
    // EEXIST must get out here: falling through to the plain rename would replace whatever has
    // just appeared.
    if (errno != ENOSYS && errno != EINVAL) return -1;
#endif
    return ::rename(from, to);
}

// Renames `temp` over `path` when `path` is a regular file or absent.
// Returns 0, or an errno; sets `kind` when something else stands there.
int replaceRegular(const std::string& temp, const std::string& path, const char*& kind) {
    // If the path is absent at first but a regular file appears before the rename, the first pass
    // gets EEXIST and the second replaces that file. The limit stops a path that keeps appearing
    // and vanishing from holding the loop.
    for (int attempt = 0; attempt < 3; ++attempt) {
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0) {
            if (!S_ISREG(st.st_mode)) {
                kind = kindOf(st.st_mode);
                return EEXIST;
            }
            return ::rename(temp.c_str(), path.c_str()) == 0 ? 0 : errno;
        }
        if (errno != ENOENT) return errno;
        if (renameNoReplace(temp.c_str(), path.c_str()) == 0) return 0;
        if (errno != EEXIST) return errno;
        // Something appeared meanwhile: look again at what it is.
    }
    return EEXIST;
}

// Failures here are logged or ignored, never returned: the new file is already in place, so
// writeAtomically still reports success.
void syncDirectory(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // The rename is only durable once the directory entry is on disk too.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        Log::write(kFailedWriteSeverity, kEngineTag, "fsync of directory %s failed (%s)", dir.c_str(), std::strerror(errno));
    ::close(fd);
}

}  // namespace

bool isPassingError(int error) {
    switch (error) {
        case EMFILE: case ENFILE: case ENOMEM: case ENOBUFS: case EIO: case EAGAIN:
        case EINTR: case EBUSY: case ETIMEDOUT:
            return true;
        default:
            return false;
    }
}

const char* describe(ReadStatus status) {
    switch (status) {
        case ReadStatus::Ok: return "ok";
        case ReadStatus::Missing: return "missing";
        case ReadStatus::NotRegular: return "not a regular file";
        case ReadStatus::Unreadable: return "unreadable";
        case ReadStatus::TooLarge: return "too large";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

ReadStatus readRegularFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out, int* error) {
    out.clear();
    int ignored = 0;
    int& err = error ? *error : ignored;
    err = 0;
    // Look before opening: opening a device or a FIFO can have effects of its own.
    struct stat before;
    if (::lstat(path.c_str(), &before) != 0) {
        err = errno;
        return errno == ENOENT || errno == ENOTDIR ? ReadStatus::Missing : ReadStatus::Unreadable;
    }
    if (!S_ISREG(before.st_mode)) return ReadStatus::NotRegular;
    // A file of exactly maxBytes is accepted; only a larger one is refused.
    if (uint64_t(before.st_size) > maxBytes) return ReadStatus::TooLarge;

    // If a FIFO replaces the file after the lstat, O_NONBLOCK lets the open return at once and the
    // fstat below refuses it. O_NOFOLLOW makes a swapped-in link fail with ELOOP.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        if (errno == ENOENT || errno == ENOTDIR) return ReadStatus::Missing;
        if (errno == ELOOP || errno == ENXIO) return ReadStatus::NotRegular;  // swapped for a link or socket
        return ReadStatus::Unreadable;
    }
    struct stat st;
    ReadStatus status = ReadStatus::Ok;
    // The name may have changed hands since the lstat, so type and size are checked again on the
    // file actually opened.
    if (::fstat(fd, &st) != 0) {
        err = errno;
        status = ReadStatus::Unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        status = ReadStatus::NotRegular;
    } else if (uint64_t(st.st_size) > maxBytes) {
        status = ReadStatus::TooLarge;
    }
    if (status == ReadStatus::Ok) {
        // The size is only a hint for the allocation; the loop reads to the end of the file. With
        // maxBytes 20000 and a file grown to 30000, a first read of 16384 is kept, and the next
        // 13616 would pass the limit and end in TooLarge.
        out.reserve(size_t(st.st_size));
        uint8_t buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0) {
                if (errno == EINTR) continue;
                err = errno;
                status = ReadStatus::Unreadable;
                break;
            }
            if (n == 0) break;
            if (out.size() + size_t(n) > maxBytes) {  // grew while being read
                status = ReadStatus::TooLarge;
                break;
            }
            out.insert(out.end(), buffer, buffer + n);
        }
    }
    ::close(fd);
    // Drops bytes gathered before a late failure, so a caller can't mistake part of a file for the
    // whole.
    if (status != ReadStatus::Ok) out.clear();
    return status;
}

bool writeAtomically(const std::string& path, const void* data, size_t size) {
    struct stat st;
    bool hadFile = false;
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            Log::write(kFailedWriteSeverity, kEngineTag, "cannot write %s: a %s stands there; left alone", path.c_str(),
                       kindOf(st.st_mode));
            return false;
        }
        hadFile = true;
    }
    const char* kept = hadFile ? "previous file kept" : "nothing written";

    std::string temp;
    const int fd = createTemp(path, temp);
    if (fd < 0) {
        Log::write(kFailedWriteSeverity, kEngineTag, "cannot write %s: cannot create a temp file (%s); %s", path.c_str(),
                   std::strerror(errno), kept);
        return false;
    }
    const char* step = "write";
    bool ok = writeAll(fd, static_cast<const uint8_t*>(data), size);
    if (ok) {
        step = "fsync";
        ok = ::fsync(fd) == 0;
    }
    int failure = ok ? 0 : errno;
    const char* kind = nullptr;
    if (ok) {
        // Renamed while still open: the lock stays on the temp file until it
        // is no temp file any more. The bytes are synced, so a close that
        // fails afterwards loses nothing.
        step = "rename";
        failure = replaceRegular(temp, path, kind);
        ok = failure == 0;
    }
    if (ok) {
        ::close(fd);
        syncDirectory(directoryOf(path));
        return true;
    }
    ::unlink(temp.c_str());
    ::close(fd);
    if (kind) {
        Log::write(kFailedWriteSeverity, kEngineTag, "cannot write %s: a %s appeared there; left alone", path.c_str(), kind);
    } else {
        Log::write(kFailedWriteSeverity, kEngineTag, "cannot write %s: %s failed (%s); %s", path.c_str(), step,
                   std::strerror(failure), kept);
    }
    return false;
}

std::string directoryOf(const std::string& path) {
    // "a/b/c" gives "a/b", "/a" gives "/" and "a" gives ".".
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool makeDirectories(const std::string& path) {
    std::string dir = path;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    if (dir.empty()) return false;
    struct stat st;
    // stat() follows links, so a symlink to a directory is accepted here, unlike in the lstat
    // checks on files.
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    // Parents come first: for "a/b/c" with only "a" present, the inner call makes "a/b" before
    // this one makes "c". A slash at position 0 ends the recursion, since the root needs no
    // making.
    const size_t slash = dir.rfind('/');
    if (slash != std::string::npos && slash > 0 && !makeDirectories(dir.substr(0, slash))) return false;
    if (::mkdir(dir.c_str(), 0755) == 0) return true;
    // Another thread or process may have made the directory since the stat; that counts as success
    // if it is a directory.
    return errno == EEXIST && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isWritableDirectory(const std::string& dir, std::string& why, int* error) {
    if (error) *error = 0;
    if (dir.empty()) {
        why = "no directory given";
        return false;
    }
    if (!makeDirectories(dir)) {
        if (error) *error = errno;
        why = std::string("not a directory that can be made (") + std::strerror(errno) + ")";
        return false;
    }
    std::string probe;
    const int fd = createTemp(dir + "/.probe", probe);
    if (fd < 0) {
        if (error) *error = errno;
        why = std::string("files cannot be created there (") + std::strerror(errno) + ")";
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

size_t removeStaleTemps(const std::string& dir) {
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) return 0;
    const int dirFd = ::dirfd(listing);
    const uid_t me = ::geteuid();
    const time_t now = ::time(nullptr);
    size_t removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (!isTempName(name)) continue;
        // Looked at before it is opened: a device or FIFO is never opened.
        struct stat named;
        if (::fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode) ||
            named.st_uid != me || now - named.st_mtime < kStaleTempAgeSeconds)
            continue;
        const int fd = ::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat opened;
        // A writer that still runs holds the lock; the lock goes with its process.
        if (::fstat(fd, &opened) == 0 && opened.st_ino == named.st_ino && opened.st_dev == named.st_dev &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            struct stat again;
            if (::fstatat(dirFd, name.c_str(), &again, AT_SYMLINK_NOFOLLOW) == 0 && again.st_ino == opened.st_ino &&
                again.st_dev == opened.st_dev && ::unlinkat(dirFd, name.c_str(), 0) == 0)
                ++removed;
        }
        ::close(fd);
    }
    ::closedir(listing);
    return removed;
}

namespace {

// The number of a moved-aside name of `stem` ("settings.txt.corrupt"): 1 for
// the stem itself, N for "<stem>-N" (N >= 2, no leading zero); 0 for others.
long asideNumber(const std::string& name, const std::string& stem) {
    if (name == stem) return 1;
    if (name.size() < stem.size() + 2 || name.compare(0, stem.size(), stem) != 0 || name[stem.size()] != '-') return 0;
    const std::string digits = name.substr(stem.size() + 1);
    if (digits.size() > 9 || digits[0] == '0') return 0;
    for (char c : digits)
        if (c < '0' || c > '9') return 0;
    const long n = std::strtol(digits.c_str(), nullptr, 10);
    return n >= 2 ? n : 0;
}

std::string baseNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool moveAside(const std::string& path, const std::string& reason, std::string& movedTo) {
    const std::string dir = directoryOf(path), stem = baseNameOf(path) + "." + reason;
    const std::string prefix = dir == "/" ? "/" : dir + "/";
    // What is there already: every name of ours counts for the next number,
    // only regular files count among those kept.
    DIR* listing = ::opendir(dir.c_str());
    if (!listing) return false;
    long highest = 0;
    std::vector<std::pair<long, std::string>> kept;
    int listError = 0;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (!entry) {
            listError = errno;
            break;
        }
        const long n = asideNumber(entry->d_name, stem);
        if (n == 0) continue;
        highest = std::max(highest, n);
        struct stat st;
        if (::fstatat(::dirfd(listing), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            kept.emplace_back(n, entry->d_name);
    }
    ::closedir(listing);
    if (listError != 0) {
        errno = listError;  // an incomplete list could give a number in use
        return false;
    }
    if (highest >= 999999999L) {
        errno = EEXIST;
        return false;
    }
    for (long n = highest + 1;; ++n) {
        movedTo = prefix + (n == 1 ? stem : stem + "-" + std::to_string(n));
        if (renameNoReplace(path.c_str(), movedTo.c_str()) == 0) break;
        // Another process moved one aside meanwhile: the next number.
        if (errno != EEXIST || n > highest + 32) return false;
    }
    // The oldest go first; the one just moved is the newest.
    std::sort(kept.begin(), kept.end());
    const size_t keepOld = size_t(kMovedAsideKept - 1);
    for (size_t i = 0; i + keepOld < kept.size(); ++i) ::unlink((prefix + kept[i].second).c_str());
    return true;
}

DirectoryLock::~DirectoryLock() { release(); }

// Closing the descriptor gives up the lock, while the lock file stays on disk. Setting -1 makes a
// repeated call, or the destructor afterwards, do nothing.
void DirectoryLock::release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool DirectoryLock::tryAcquire(const std::string& dir, long& holder, std::string& why) {
    // An earlier lock is given up first, so a failed call leaves the object holding none, even if
    // it held one before.
    release();
    holder = -1;
    const std::string path = (dir.empty() ? std::string(".") : dir) + "/.lock";
    // There is no O_TRUNC because the file may hold the current holder's pid, which must survive a
    // rival's open.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = "cannot open " + path + " (" + std::strerror(errno) + ")";
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = path + " is not a regular file";
        ::close(fd);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            // Zeroed and filled to at most 31 bytes, so strtol finds a terminator: "1234\n" yields
            // 1234, and an empty file yields 0.
            char text[32] = {};
            const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
            holder = n > 0 ? std::strtol(text, nullptr, 10) : 0;
            why = "held by another process";
        } else {
            why = "cannot lock " + path + " (" + std::strerror(errno) + ")";
        }
        ::close(fd);
        return false;
    }
    // The holder's pid, for the line the next process prints.
    char text[32];
    const int len = std::snprintf(text, sizeof text, "%ld\n", long(::getpid()));
    // Without it the lock still holds; the other process just cannot name us.
    const bool named = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, text, size_t(len), 0) == len;
    (void)named;
    // Stored only once the lock is taken, so held() stays false on the failure paths, which close
    // their local descriptor.
    fd_ = fd;
    holder = long(::getpid());
    return true;
}

}  // namespace engine::files
