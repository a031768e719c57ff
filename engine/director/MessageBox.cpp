// The message box: logged, shown by the platform's presenter (a Java dialog on
// a device; none on our hosts, which have no modal UI) and to the observer.
#include <memory>
#include <mutex>

#include "engine/base/Log.h"
#include "engine/director/MessageBox.h"

namespace engine {

namespace {
std::mutex& observerMutex() {
    static auto* m = new std::mutex();  // these three never destroyed: a box may be asked for at exit
    return *m;
}
std::shared_ptr<const MessageBoxObserver>& observerSlot() {
    static auto* slot = new std::shared_ptr<const MessageBoxObserver>();
    return *slot;
}
std::shared_ptr<const MessageBoxObserver>& presenterSlot() {
    static auto* slot = new std::shared_ptr<const MessageBoxObserver>();
    return *slot;
}
}  // namespace

void messageBox(const char* message, const char* title) {
    const std::string m = message ? message : "";
    const std::string t = title ? title : "";
    Log::write(LogPriority::Info, kEngineTag, "MessageBox: %s: %s", t.c_str(), m.c_str());
    std::shared_ptr<const MessageBoxObserver> observer, presenter;
    {
        std::lock_guard<std::mutex> lock(observerMutex());
        observer = observerSlot();
        presenter = presenterSlot();
    }
    const MessageBoxRecord box{m, t};
    if (presenter) (*presenter)(box);
    if (observer) (*observer)(box);
}

void setMessageBoxPresenter(MessageBoxObserver presenter) {
    std::lock_guard<std::mutex> lock(observerMutex());
    presenterSlot() = presenter ? std::make_shared<const MessageBoxObserver>(std::move(presenter)) : nullptr;
}

void setMessageBoxObserver(MessageBoxObserver observer) {
    std::lock_guard<std::mutex> lock(observerMutex());
    observerSlot() = observer ? std::make_shared<const MessageBoxObserver>(std::move(observer)) : nullptr;
}

}  // namespace engine
