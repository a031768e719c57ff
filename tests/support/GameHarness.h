// A fixture for game scenario tests: boots the whole game in this process the
// way a device does (renderer initialisation, then frames of 1/60 s), with a
// null renderer, a recording audio engine, stored settings in a fresh temporary
// writable directory and the generated assets of TEST_ASSETS_DIR.
//
// Coordinates are window points (480 x 320, origin bottom left); they reach the
// game as surface pixels through the GL view, as a device's touches do.
//
// Every log line, audio call, Java call and message box is collected from the
// start. A "missing file" log line fails the test when the harness goes away,
// unless the test calls allowMissingFiles().
//
//   GameHarness game;             // launched: the splash screen runs
//   game.tap(252, 85);
//   EXPECT_TRUE(game.sceneIs("MainScreenScene"));
#pragma once

#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/base/Geometry.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"
#include "engine/director/MessageBox.h"
#include "engine/jni/Jni.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/RendererInterface.h"
#include "engine/scene/SceneRoot.h"

namespace test {

// A recorded Java argument as text: strings as they are, ints and long longs in
// decimal, bools as "true"/"false".
std::string argText(const engine::jni::Arg& arg);

class GameHarness {
public:
    struct Config {
        bool launch = true;          // run the first renderer initialisation
        int surfaceWidth = 1280;     // surface pixels
        int surfaceHeight = 800;
        // Use this existing directory for stored settings (kept afterwards)
        // instead of a fresh temporary one.
        std::string writableDir;
    };
    // To start from given stored settings: construct with launch = false, write
    // them through settings(), then call launch().
    static constexpr float kFrame = 1.0f / 60.0f;

    GameHarness();  // launched, 1280 x 800 surface
    explicit GameHarness(const Config& config);
    ~GameHarness();
    GameHarness(const GameHarness&) = delete;
    GameHarness& operator=(const GameHarness&) = delete;

    // --- start-up
    // The renderer initialisation (nativeInit): the first call launches.
    void launch();
    void rendererInit(int widthPixels, int heightPixels);
    engine::Settings& settings() { return engine::Settings::shared(); }
    const std::string& writableDir() const { return writable_; }

    // --- time
    void frame();               // one frame of 1/60 s
    void frames(int count);
    void wait(double seconds);  // whole frames covering the time (rounded to nearest)

    // --- input (window points); each call runs one frame after every event
    void touchDown(int id, float x, float y);
    void touchMove(int id, float x, float y);
    void touchUp(int id, float x, float y);
    void touchCancel(int id, float x, float y);
    void tap(float x, float y);  // down, frame, up, frame
    // Down at the start, `steps` moves spread to the end, up there.
    void drag(float x0, float y0, float x1, float y1, int steps = 8);
    void back();  // the Android back key, then one frame

    // --- lifecycle, as a device delivers it
    void background();  // the application's background handler
    void foreground();

    // --- Java callbacks of AndroidJNI (same code path as the JNI exports)
    void javaScaleMyView(const char* text);  // nullptr = null Java string
    void javaIsAdColonyAdAvailable();
    void javaAdColonyVideoShown();
    void javaSaveShareCallback();

    // --- the running scene
    engine::Scene* scene() const;  // running scene (after the pending change)
    engine::Node* firstLayer() const;  // its first child, or nullptr
    std::string sceneName() const;  // className() of the first layer, "Transition", or ""
    bool sceneIs(const std::string& className) const { return sceneName() == className; }
    // The running scene's first child as T (nullptr when it is not a T).
    template <class T>
    T* layerAs() const {
        return dynamic_cast<T*>(firstLayer());
    }
    // First node of type T anywhere under the running scene (depth first).
    template <class T>
    T* find() const {
        return findIn<T>(scene());
    }
    // Replaces the running scene with a registered screen's scene() and runs a frame.
    bool open(const std::string& className);

    // --- what the game did (all collected since the harness started)
    const std::vector<engine::LogEntry>& log();
    int countLog(const std::string& text);          // lines exactly equal
    int countLogContaining(const std::string& part);
    bool logged(const std::string& text) { return countLog(text) > 0; }
    void clearLog();
    const std::vector<engine::AudioCall>& audioCalls();
    int countAudio(const std::string& call);
    engine::RecordingAudioEngine& audio() { return audio_; }
    void clearAudio();
    const std::vector<engine::jni::CallRecord>& javaCalls();
    int countJava(const std::string& method);
    void clearJava();
    const std::vector<engine::MessageBoxRecord>& messageBoxes();
    engine::NullRenderer& renderer() { return renderer_; }

    // The test does expect missing files (a "missing file" line no longer fails it).
    void allowMissingFiles() { allowMissing_ = true; }

    // Puts the engine and the game back to a clean state (done by the
    // constructor and the destructor).
    static void resetEngineAndGame();

private:
    template <class T>
    static T* findIn(engine::Node* node) {
        if (!node) return nullptr;
        if (T* t = dynamic_cast<T*>(node)) return t;
        for (engine::Node* child : node->getChildren()) {
            if (T* t = findIn<T>(child)) return t;
        }
        return nullptr;
    }
    void collect();
    engine::Point toSurface(float x, float y) const;

    Config config_;
    std::string writable_;
    engine::NullRenderer renderer_;
    engine::RecordingAudioEngine audio_;
    std::vector<engine::LogEntry> log_;
    std::vector<engine::AudioCall> audioCalls_;
    std::vector<engine::jni::CallRecord> java_;
    std::vector<engine::MessageBoxRecord> boxes_;
    bool allowMissing_ = false;
    bool ownsWritable_ = true;
};

}  // namespace test
