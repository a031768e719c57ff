// The application object: launch, background and foreground handlers.
#pragma once

#include <string>

#include "engine/director/Application.h"

class GameApplication : public engine::Application {
public:
    GameApplication();
    ~GameApplication() override;

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Full-screen advertising through the engine's Java activity.
    void showFullScreenAd() override;

    // The analytics tracking identifier. Taken, first found wins, from the
    // environment variable HIDDEN_OBJECTS_TRACKING_ID, then the line
    // "tracking_id=<id>" of the asset file "analytics.cfg"; else kDefaultTrackingId.
    // A malformed value logs one line and gives the default.
    static std::string trackingId();
    static constexpr const char* kDefaultTrackingId = "UA-00000000-0";

private:
    // Score and hints from the stored settings ("a", "b"; 0 and 999 when absent).
    void loadProgress();

    int settingsListener_ = 0;
    // What the settings hold for "a" and "b" as last read or set here: the
    // globals' distance from these is play not yet handed to the settings.
    int storedScore_ = 0;
    int storedHints_ = 999;
};
