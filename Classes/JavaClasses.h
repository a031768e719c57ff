// The Java classes the game reaches, in JNI slash form. The Java-host tests use
// the same names for their stand-ins.
#pragma once

namespace java {

inline constexpr const char* kAppActivity = "org/brambleton/hidden/AppActivity";
inline constexpr const char* kEngineActivity = "org/lumo/engine/EngineActivity";
inline constexpr const char* kAdActivity = "org/brambleton/hidden/AdActivity";
inline constexpr const char* kEngineSurfaceView = "org/lumo/engine/EngineSurfaceView";
inline constexpr const char* kAndroidJNI = "org/brambleton/hidden/AndroidJNI";
inline constexpr const char* kAnalytics = "org/brambleton/hidden/Analytics";
inline constexpr const char* kEngineRenderer = "org/lumo/engine/EngineRenderer";
inline constexpr const char* kEngineHelper = "org/lumo/engine/EngineHelper";

// Signature of the app activity's static methods that return the activity.
inline constexpr const char* kReturnsAppActivity = "()Lorg/brambleton/hidden/AppActivity;";

}  // namespace java
