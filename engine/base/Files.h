// Files the engine stores in the writable directory (settings, the share
// picture), read and written so that nothing planted there (a symlink, a FIFO,
// a device node) is followed, blocks the game or gets replaced, and so that a
// reader, a crash or a second process never sees a half-written file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::files {

enum class ReadStatus {
    Ok,
    Missing,     // nothing by that name (or a directory on the way is missing)
    NotRegular,  // a symlink, FIFO, directory, socket or device: never read
    Unreadable,  // exists, but open or read failed (permissions, I/O error)
    TooLarge,    // more than maxBytes
};
const char* describe(ReadStatus status);

// Reads the whole of a regular file. The last path component is not followed
// when it is a symlink, and the open never blocks (a FIFO is refused, not
// waited on). `out` is emptied unless the result is Ok; `error`, when given,
// receives the errno behind Unreadable.
ReadStatus readRegularFile(const std::string& path, size_t maxBytes, std::vector<uint8_t>& out,
                           int* error = nullptr);

// True for an errno that says nothing about the file itself and may be gone on
// the next try: out of descriptors or memory, an I/O error, an interrupted or
// busy call. A file that failed so is never judged damaged on that failure.
bool isPassingError(int error);

// Replaces `path` with exactly these bytes: a new temp file of a unique name in
// the same directory ("<path>.<12 hex digits>.tmp"), created exclusively (never
// through an existing name or link) and locked while this process writes it,
// written, synced and renamed over `path`, and the directory synced. Refuses
// to replace anything but a regular file (or nothing). On failure the previous
// file is untouched, the temp file is gone, and one line (severity Error) is
// logged; returns false.
bool writeAtomically(const std::string& path, const void* data, size_t size);

// Removes from `dir` the temp files of writes that never finished (their
// process was killed midway): names of writeAtomically's pattern only, regular
// files of this user, no longer locked by a writer and not made a moment ago.
// Links are never followed, nothing else is touched. Returns how many went.
size_t removeStaleTemps(const std::string& dir);

// The directory part of a path ("." for a bare name).
std::string directoryOf(const std::string& path);

// Creates the directory and its parents as needed; true when it is a directory
// afterwards.
bool makeDirectories(const std::string& dir);

// True when files can be created in `dir` now (created if missing): a real
// exclusive create and remove, so read-only mounts and full quotas are seen.
// On false, `why` says what failed and `error`, when given, the errno (0 for
// no directory given).
bool isWritableDirectory(const std::string& dir, std::string& why, int* error = nullptr);

// Moves a file that must not be overwritten out of the way, to
// `<path>.<reason>` or, when earlier ones of that reason are there,
// `<path>.<reason>-N` with N one past the highest: an earlier one is never
// replaced. Of each reason the newest kMovedAsideKept regular files stay; the
// oldest beyond that are removed. False (errno kept) when it cannot be moved.
inline constexpr int kMovedAsideKept = 5;
bool moveAside(const std::string& path, const std::string& reason, std::string& movedTo);

// An advisory lock on `<dir>/.lock` for the life of the object (or of the
// process, for a static one), so that one process at a time stores its
// progress in a directory. The lock is released when the process ends, however
// it ends.
class DirectoryLock {
public:
    DirectoryLock() = default;
    ~DirectoryLock();
    DirectoryLock(const DirectoryLock&) = delete;
    DirectoryLock& operator=(const DirectoryLock&) = delete;

    // True when this process now holds the lock. False when another process
    // holds it (`holder` gets its pid when known, else 0) or the lock file
    // cannot be made (`holder` -1; `why` says what failed).
    bool tryAcquire(const std::string& dir, long& holder, std::string& why);
    bool held() const { return fd_ >= 0; }
    void release();

private:
    int fd_ = -1;
};

}  // namespace engine::files
