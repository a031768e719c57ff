// Recorders on top of the engine's observer hooks. The Java call and message
// box lists are bounded, since they record from the start whether or not
// anything takes them; the log capture is asked for and taken by its user.
#include "engine/recorders/Recorders.h"

#include <mutex>
#include <vector>

#include "engine/base/Log.h"
#include "engine/director/MessageBox.h"
#include "engine/jni/Jni.h"

namespace engine {

namespace {

constexpr size_t kMaxKept = 100000;

template <class T>
class List {
public:
    explicit List(bool bounded) : bounded_(bounded) {}
    void push(T item) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (bounded_ && items_.size() >= kMaxKept) items_.erase(items_.begin(), items_.begin() + kMaxKept / 2);
        items_.push_back(std::move(item));
    }
    std::vector<T> take() {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<T> out;
        out.swap(items_);
        return out;
    }

private:
    const bool bounded_;
    std::mutex mutex_;
    std::vector<T> items_;
};

List<jni::CallRecord>& javaCalls() {
    static List<jni::CallRecord> list(true);
    return list;
}

List<MessageBoxRecord>& boxes() {
    static List<MessageBoxRecord> list(true);
    return list;
}

List<LogEntry>& logLines() {
    static List<LogEntry> list(false);
    return list;
}

// Recording starts with the program, as tests and dumps expect.
[[maybe_unused]] const bool installedAtStart = (installRecorders(), true);

}  // namespace

void installRecorders() {
    jni::setCallObserver([](const jni::CallRecord& r) { javaCalls().push(r); });
    setMessageBoxObserver([](const MessageBoxRecord& b) { boxes().push(b); });
}

std::vector<jni::CallRecord> jni::takeRecords() { return javaCalls().take(); }

std::vector<MessageBoxRecord> takeMessageBoxes() { return boxes().take(); }

void Log::startCapture() {
    logLines().take();
    setObserver([](const LogEntry& e) { logLines().push(e); });
}

std::vector<LogEntry> Log::takeCaptured() { return logLines().take(); }

}  // namespace engine
