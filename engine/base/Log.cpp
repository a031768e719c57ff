// The process logger and the assertion facility.
#include <cstdio>
#include <cstring>
#include <mutex>

#include "engine/base/Format.h"
#include "engine/base/Log.h"

#ifdef __ANDROID__
#include <android/log.h>
#endif

namespace engine {

namespace {

#ifdef __ANDROID__
// Turns a log call into one formatted line and hands it to the platform log or stderr and to an
// optional observer, both behind a single mutex. The variadic entry point only packs its arguments
// for writeV, which does the work, and assertion reports come in the same way. The output switch
// and the observer share one state that the setters change under that same mutex, so neither
// changes halfway through a line. Source paths in assertion reports are first cut down to their
// place in the tree.
int androidPriority(LogPriority p) {
    switch (p) {
        case LogPriority::Verbose: return ANDROID_LOG_VERBOSE;
        case LogPriority::Debug: return ANDROID_LOG_DEBUG;
        case LogPriority::Info: return ANDROID_LOG_INFO;
        case LogPriority::Warn: return ANDROID_LOG_WARN;
        case LogPriority::Error: return ANDROID_LOG_ERROR;
    }
    return ANDROID_LOG_DEFAULT;
}
#endif

struct LogState {
    std::mutex mutex;
    bool toStderr = true;
    Log::Observer observer;
};

LogState& state() {
    static LogState* s = new LogState();  // never destroyed: exit handlers log too
    return *s;
}

// This file's own path tells where the source tree starts, so project files
// can be named relative to it whatever directory the tree was built in.
constexpr const char* kThisFile = __FILE__;
constexpr const char* kThisFileInTree = "engine/base/Log.cpp";

// The result points into the argument, so it lives only as long as that string does.
const char* projectRelative(const char* file) {
    if (!file) return "";
    const size_t thisLen = std::strlen(kThisFile);
    const size_t tailLen = std::strlen(kThisFileInTree);
    if (thisLen >= tailLen && std::strcmp(kThisFile + thisLen - tailLen, kThisFileInTree) == 0) {
        // With kThisFile as /work/engine/base/Log.cpp, 25 characters less the tail's 19 leave a
        // root of 6, so /work/Classes/A.cpp becomes Classes/A.cpp. A root of 0 falls through to
        // the search below.
        const size_t rootLen = thisLen - tailLen;
        if (rootLen > 0 && std::strncmp(file, kThisFile, rootLen) == 0) return file + rootLen;
    }
    // Built elsewhere: keep the part from the first top-level source directory.
    static const char* const kRoots[] = {"Classes/", "engine/", "jni/"};
    const char* best = nullptr;
    for (const char* root : kRoots) {
        for (const char* p = std::strstr(file, root); p; p = std::strstr(p + 1, root)) {
            // A hit counts only at the start of a path component: in /b/myengine/engine/A.cpp the
            // one inside myengine is passed over.
            if (p == file || p[-1] == '/') {
                // The earliest hit among the roots wins, so /b/Classes/engine/A.cpp gives
                // Classes/engine/A.cpp.
                if (!best || p < best) best = p;
                break;
            }
        }
    }
    return best ? best : file;
}

}  // namespace

char Log::priorityLetter(LogPriority p) {
    switch (p) {
        case LogPriority::Verbose: return 'V';
        case LogPriority::Debug: return 'D';
        case LogPriority::Info: return 'I';
        case LogPriority::Warn: return 'W';
        case LogPriority::Error: return 'E';
    }
    return '?';
}

void Log::write(LogPriority priority, const char* tag, const char* format, ...) {
    va_list args;
    va_start(args, format);
    writeV(priority, tag, format, args);
    va_end(args);
}

void Log::writeV(LogPriority priority, const char* tag, const char* format, va_list args) {
    // Formatted before the lock is taken, so other threads wait only for the output.
    std::string text = formatV(format ? format : "", args);
    const char* safeTag = tag ? tag : "";
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.toStderr) {
#ifdef __ANDROID__
        // Android drops standard error: lines go to logcat with their tag and priority.
        __android_log_print(androidPriority(priority), safeTag, "%s", text.c_str());
#else
        std::fprintf(stderr, "%c/%s: %s\n", priorityLetter(priority), safeTag, text.c_str());
#endif
    }
    // Must come after the print, because the text is moved into the entry here.
    if (s.observer) s.observer(LogEntry{priority, safeTag, std::move(text)});
}

void Log::setStderrEnabled(bool on) {
    LogState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.toStderr = on;
}

void Log::setObserver(Observer observer) {
    LogState& s = state();
    // Waits for a line being delivered on another thread, so the old observer gets no more calls
    // once this returns.
    std::lock_guard<std::mutex> lock(s.mutex);
    s.observer = std::move(observer);
}

void assertFailed(const char* message, const char* file, const char* function, int line) {
    Log::write(kMisuseSeverity, kEngineTag, "Assert failed: %s", message ? message : "");
    Log::write(kMisuseSeverity, kEngineTag, "%s function:%s line:%d", projectRelative(file),
               function ? function : "", line);
}

}  // namespace engine
