// The message box: no modal UI on our hosts, so each one is logged and kept.
#include <mutex>

#include "engine/director/Director.h"

namespace engine {

namespace {
std::mutex& boxMutex() {
    static std::mutex m;
    return m;
}
std::vector<MessageBoxRecord>& boxes() {
    static std::vector<MessageBoxRecord> list;
    return list;
}
}  // namespace

void messageBox(const char* message, const char* title) {
    const std::string m = message ? message : "";
    const std::string t = title ? title : "";
    Log::write(LogPriority::Info, kEngineTag, "MessageBox: %s: %s", t.c_str(), m.c_str());
    std::lock_guard<std::mutex> lock(boxMutex());
    boxes().push_back(MessageBoxRecord{m, t});
}

std::vector<MessageBoxRecord> takeMessageBoxes() {
    std::lock_guard<std::mutex> lock(boxMutex());
    std::vector<MessageBoxRecord> out;
    out.swap(boxes());
    return out;
}

}  // namespace engine
