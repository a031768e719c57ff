// The process's logger, the one severity for each kind of trouble and the
// assertion facility.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>
#include <vector>

namespace engine {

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

}  // namespace engine
