// The application base class the game derives from.
#pragma once

namespace engine {

// The game derives from this. Exactly one exists; its constructor registers it.
class Application {
public:
    Application();
    virtual ~Application();
    static Application* shared();
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() = 0;
    virtual void applicationWillEnterForeground() = 0;
    virtual void setAnimationInterval(double seconds);
    virtual int getCurrentLanguage() { return 0; }
    virtual int getTargetPlatform() { return 0; }  // 0 = Android
    // Calls applicationDidFinishLaunching. Returns its result.
    int run();
    // Hook for an app to add platform calls (the game adds full-screen ads).
    virtual void showFullScreenAd() {}

private:
    static Application* instance_;
};

}  // namespace engine
