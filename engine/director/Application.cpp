// The application base class: the one registered instance.
#include "engine/director/Application.h"

#include "engine/base/Log.h"
#include "engine/director/Director.h"

namespace engine {

Application* Application::instance_ = nullptr;

Application::Application() {
    ENGINE_ASSERT(instance_ == nullptr, "a second Application was created; the newest one is used");
    instance_ = this;
}

Application::~Application() {
    // An older instance destroyed after a newer one has registered must leave the newer one's
    // pointer in place.
    if (instance_ == this) instance_ = nullptr;
}

Application* Application::shared() { return instance_; }

void Application::setAnimationInterval(double seconds) { Director::shared().setAnimationInterval(seconds); }

// A true launch result becomes 1 and false 0, the reverse of a process exit status, where 0 means
// success.
int Application::run() { return applicationDidFinishLaunching() ? 1 : 0; }

}  // namespace engine
