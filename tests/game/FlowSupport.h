// Helpers shared by the flow screen tests (main screen, level and bunch
// selection): what the game played and asked of Java, and the fade running.
#pragma once

#include <string>
#include <vector>

#include "GameHost.h"
#include "engine/director/Transitions.h"
#include "engine/host/Host.h"
#include "tests/support/GameHarness.h"

namespace flowtest {

// Sound effects played since the last clearAudio(), in order.
inline std::vector<std::string> effects(test::GameHarness& game) {
    std::vector<std::string> out;
    for (const engine::AudioCall& c : game.audioCalls())
        if (c.call == "playEffect" && !c.args.empty()) out.push_back(c.args[0].text);
    return out;
}

// Java methods asked for since the last clearJava(), in order.
inline std::vector<std::string> javaMethods(test::GameHarness& game) {
    std::vector<std::string> out;
    for (const engine::jni::CallRecord& r : game.javaCalls()) out.push_back(r.method);
    return out;
}

// The screen names sent to analytics since the last clearJava().
inline std::vector<std::string> screensSent(test::GameHarness& game) {
    std::vector<std::string> out;
    for (const engine::jni::CallRecord& r : game.javaCalls())
        if (r.method == "sendScreen" && !r.args.empty()) out.push_back(test::argText(r.args[0]));
    return out;
}

// The game's fields of a headless dump, as one JSON object.
inline std::string dumpFields() {
    GameHost host;
    engine::host::Json json;
    json.beginObject();
    host.addDumpFields(json);
    json.endObject();
    return json.str();
}

// The running transition, or nullptr.
inline engine::TransitionScene* runningTransition(test::GameHarness& game) {
    return dynamic_cast<engine::TransitionScene*>(game.scene());
}

// Runs frames until a transition runs (at most `seconds`); false if none came.
inline bool runUntilTransition(test::GameHarness& game, double seconds) {
    for (int i = 0; i < int(seconds * 60) && !runningTransition(game); ++i) game.frame();
    return runningTransition(game) != nullptr;
}

// A fade through black of `seconds` runs now and has handed over to
// `target` once its time is up (and not a frame before the last one).
inline void expectFadeTo(test::GameHarness& game, const std::string& target, float seconds) {
    engine::TransitionScene* fade = runningTransition(game);
    ASSERT_NE(fade, nullptr) << "no transition runs; scene is " << game.sceneName();
    EXPECT_EQ(fade->kind(), engine::TransitionKind::FadeColor);
    EXPECT_FLOAT_EQ(fade->duration(), seconds);
    game.wait(seconds - 2 * test::GameHarness::kFrame);
    EXPECT_TRUE(game.sceneIs("Transition")) << "over too early: " << game.sceneName();
    game.frames(4);
    EXPECT_TRUE(game.sceneIs(target)) << game.sceneName();
}

}  // namespace flowtest
