// Screen analytics on the Java side. Each call forwards to one static method
// of the analytics class; a missing class or method logs one line (tag
// "GoogleAnalyticsJni") and the game goes on.
#pragma once

#include <string>

class GoogleAnalytics {
public:
    static void setTrackerWithTrackingId(const std::string& id);
    static void sendScreen(const std::string& name);
    // value is passed to Java as a 32-bit int.
    static void sendEvent(const std::string& category, const std::string& action, const std::string& label, long value);
    static void setCustomDimension(int index, const std::string& value);
    static void setTrackUncaughtExceptions(bool on);
    static void setDispatchInterval(int seconds);

    static constexpr const char* kLogTag = "GoogleAnalyticsJni";
};
