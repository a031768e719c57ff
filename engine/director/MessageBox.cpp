// The message box: no modal UI on our hosts, so each one is logged and shown to
// the observer, if any.
#include <memory>
#include <mutex>

#include "engine/director/Director.h"

namespace engine {

namespace {
std::mutex& observerMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<const MessageBoxObserver>& observerSlot() {
    static std::shared_ptr<const MessageBoxObserver> slot;
    return slot;
}
}  // namespace

void messageBox(const char* message, const char* title) {
    const std::string m = message ? message : "";
    const std::string t = title ? title : "";
    Log::write(LogPriority::Info, kEngineTag, "MessageBox: %s: %s", t.c_str(), m.c_str());
    std::shared_ptr<const MessageBoxObserver> observer;
    {
        std::lock_guard<std::mutex> lock(observerMutex());
        observer = observerSlot();
    }
    if (observer) (*observer)(MessageBoxRecord{m, t});
}

void setMessageBoxObserver(MessageBoxObserver observer) {
    std::lock_guard<std::mutex> lock(observerMutex());
    observerSlot() = observer ? std::make_shared<const MessageBoxObserver>(std::move(observer)) : nullptr;
}

}  // namespace engine
