// A session played through the device's natives, recorded, and its replay.
//
//   session_tool record DIR [--plant]    plays a scripted session as a phone's
//       shell would (its natives, a jittery frame clock, callbacks from another
//       thread, a pause, a new surface size), with the record on; DIR is the
//       writable directory (DIR/session.txt), the final dump goes to
//       DIR/final.json
//   session_tool replay FILE DIR [--plant]   the headless host replays FILE in
//       this process, with DIR as its writable directory
//
// --plant builds a fault into the game for the run: at the third find of a
// level the score goes 3 up, which no play can do (finds give 10, misses take
// 5). A per-frame check prints "fault met at frame N" the first frame it sees a
// score that is no multiple of 5: the replay must meet it at the same frame.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "GameEntry.h"
#include "GameHost.h"
#include "Globals.h"
#include "LevelScene.h"
#include "LevelSelectionScene.h"
#include "LumoButtonImage.h"
#include "MainScreenScene.h"
#include "SplashActivity.h"
#include "engine/base/FileUtils.h"
#include "engine/base/GLView.h"
#include "engine/base/Geometry.h"
#include "engine/base/Scheduler.h"
#include "engine/device/EngineNatives.h"
#include "engine/director/Director.h"
#include "engine/host/Host.h"
#include "engine/jni/Jni.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"

extern "C" {
void Java_org_lumo_engine_EngineRenderer_nativeInit(JNIEnv*, jclass, jint w, jint h);
void Java_org_lumo_engine_EngineRenderer_nativeRender(JNIEnv*, jobject);
void Java_org_lumo_engine_EngineRenderer_nativeTouchesBegin(JNIEnv*, jobject, jint id, jfloat x, jfloat y);
void Java_org_lumo_engine_EngineRenderer_nativeTouchesMove(JNIEnv*, jobject, jint id, jfloat x, jfloat y);
void Java_org_lumo_engine_EngineRenderer_nativeTouchesEnd(JNIEnv*, jobject, jint id, jfloat x, jfloat y);
void Java_org_lumo_engine_EngineRenderer_nativeOnBackKey(JNIEnv*, jobject);
void Java_org_lumo_engine_EngineRenderer_nativeOnPause(JNIEnv*, jobject);
void Java_org_lumo_engine_EngineRenderer_nativeOnResume(JNIEnv*, jobject);
void Java_org_lumo_engine_EngineHelper_nativeOnLowMemory(JNIEnv*, jclass);
void Java_org_lumo_engine_EngineHelper_nativeRecordSession(JNIEnv*, jclass, jboolean on);
}

namespace {

template <class T>
T* running() {
    engine::Scene* scene = engine::Director::shared().getRunningScene();
    if (!scene || scene->isTransition() || scene->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(scene->getChildren().front());
}

int findsInLevel() {
    auto* lv = running<LevelScene>();
    if (!lv) return -1;
    int n = 0;
    for (int i = 1; i <= levels::kObjectCount; ++i) n += lv->foundFlag(i) != 0;
    return n;
}

void plantFault() {
    engine::Scheduler::shared().schedulePerFrame([](float) {
        static bool planted = false, met = false;
        if (!planted && findsInLevel() >= 3) {
            planted = true;
            score_global += 3;
        }
        if (!met && score_global % 5 != 0) {
            met = true;
            std::printf("fault met at frame %llu\n", (unsigned long long)engine::Director::shared().frameCount());
            std::fflush(stdout);
        }
    });
}

// A phone's frame clock: about 60 a second with the display's jitter, and a
// stall now and then.
uint64_t g_rand = 0x2545F4914F6CDD1DULL;
uint32_t nextRandom() {
    g_rand ^= g_rand << 13;
    g_rand ^= g_rand >> 7;
    g_rand ^= g_rand << 17;
    return uint32_t(g_rand >> 16);
}
int64_t g_now = 1'000'000'000;

void frame() {
    const uint32_t r = nextRandom();
    g_now += 16'666'667 + int64_t(r % 2'000'001) - 1'000'000 + (r % 97 == 0 ? 180'000'000 : 0);
    Java_org_lumo_engine_EngineRenderer_nativeRender(nullptr, nullptr);
}

void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
}

engine::Point surfaceOf(engine::Node* node) {
    const engine::Size s = node->getContentSize();
    return engine::GLView::shared().windowToSurface(node->convertToWorldSpace(engine::Point(s.width / 2, s.height / 2)));
}

void tapAt(engine::Point p) {
    Java_org_lumo_engine_EngineRenderer_nativeTouchesBegin(nullptr, nullptr, 0, p.x, p.y);
    frame();
    Java_org_lumo_engine_EngineRenderer_nativeTouchesEnd(nullptr, nullptr, 0, p.x, p.y);
    frame();
}

bool waitFor(bool (*arrived)(), int most) {
    for (int i = 0; i < most && !arrived(); ++i) frame();
    return arrived();
}

void findObjects(int most) {
    for (int tries = 0; tries < 600 && most > 0; ++tries) {
        auto* lv = running<LevelScene>();
        if (!lv || lv->isCompletionStarted()) return;
        engine::Node* target = nullptr;
        for (int i = 1; i <= levels::kObjectCount && !target; ++i)
            if (lv->panelPicture(i)->isVisible() && lv->foundFlag(i) == 0 && lv->isAtHome(i)) target = lv->objectPicture(i);
        if (target) {
            tapAt(surfaceOf(target));
            --most;
        }
        frames(4);
    }
}

void toLevelOne() {
    waitFor([] { return running<SplashActivity>() != nullptr; }, 300);
    frames(30);
    tapAt(engine::GLView::shared().windowToSurface(engine::Point(252, 85)));
    waitFor([] { return running<MainScreenScene>() != nullptr; }, 300);
    frames(70);
    if (auto* m = running<MainScreenScene>()) tapAt(surfaceOf(m->playButton()));
    waitFor([] { return running<LevelSelectionScene>() != nullptr; }, 300);
    frames(10);
    if (auto* s = running<LevelSelectionScene>()) tapAt(surfaceOf(s->levelButton(1)));
    waitFor([] { return running<LevelScene>() != nullptr; }, 300);
    frames(40);
}

// Callbacks from another Java thread: handed over to the next frame.
void callbacksFromAnotherThread() {
    std::thread([] {
        GameEntry::scaleMyView(std::string("12"));
        GameEntry::isAdColonyAdAvailable();
        GameEntry::saveShareCallback();
    }).join();
}

int record(const std::string& dir, bool plant) {
    engine::FileUtils::setAssetsDir(TEST_ASSETS_DIR);
    engine::jni::onLoad(nullptr, GameEntry::game());
    engine::jni::setFrameClock([] { return g_now; });
    if (plant) plantFault();
    // As a shell's onCreate: the record on, the files directory.
    Java_org_lumo_engine_EngineHelper_nativeRecordSession(nullptr, nullptr, JNI_TRUE);
    engine::jni::setWritablePath(dir);
    Java_org_lumo_engine_EngineRenderer_nativeInit(nullptr, nullptr, 1280, 800);
    toLevelOne();
    findObjects(2);
    callbacksFromAnotherThread();
    frames(3);
    // A miss in the picture, a drag that goes nowhere, a second finger.
    tapAt(engine::GLView::shared().windowToSurface(engine::Point(40, 300)));
    Java_org_lumo_engine_EngineRenderer_nativeTouchesBegin(nullptr, nullptr, 1, 600, 300);
    frame();
    Java_org_lumo_engine_EngineRenderer_nativeTouchesMove(nullptr, nullptr, 1, 650, 320);
    Java_org_lumo_engine_EngineRenderer_nativeTouchesBegin(nullptr, nullptr, 2, 100, 700);
    frame();
    Java_org_lumo_engine_EngineRenderer_nativeTouchesEnd(nullptr, nullptr, 2, 100, 700);
    Java_org_lumo_engine_EngineRenderer_nativeTouchesEnd(nullptr, nullptr, 1, 650, 320);
    frames(2);
    // The app leaves the screen and comes back on a surface of another size.
    Java_org_lumo_engine_EngineRenderer_nativeOnPause(nullptr, nullptr);
    Java_org_lumo_engine_EngineHelper_nativeOnLowMemory(nullptr, nullptr);
    Java_org_lumo_engine_EngineRenderer_nativeInit(nullptr, nullptr, 800, 1280);
    Java_org_lumo_engine_EngineRenderer_nativeOnResume(nullptr, nullptr);
    frames(90);
    findObjects(3);
    // Back leaves the level; Level 1 again, with a new pick of seven.
    Java_org_lumo_engine_EngineRenderer_nativeOnBackKey(nullptr, nullptr);
    waitFor([] { return running<LevelSelectionScene>() != nullptr; }, 300);
    frames(10);
    if (auto* s = running<LevelSelectionScene>()) tapAt(surfaceOf(s->levelButton(1)));
    waitFor([] { return running<LevelScene>() != nullptr; }, 300);
    frames(40);
    findObjects(4);
    frames(200);
    Java_org_lumo_engine_EngineRenderer_nativeOnPause(nullptr, nullptr);

    GameHost host;
    std::ofstream(dir + "/final.json") << engine::host::dumpJson(host) << "\n";
    std::printf("recorded: scene %s, score %d, hints %d, %llu frames\n", host.sceneName().c_str(), score_global,
                hint_global, (unsigned long long)engine::Director::shared().frameCount());
    return 0;
}

int replay(const std::string& file, const std::string& dir, bool plant) {
    if (plant) plantFault();
    engine::host::Options options;
    options.script = file;
    options.replay = true;
    options.assets = TEST_ASSETS_DIR;
    options.writable = dir;
    GameHost host;
    return engine::host::runHeadless(options, host);
}

}  // namespace

int main(int argc, char** argv) {
    const bool plant = argc > 1 && std::strcmp(argv[argc - 1], "--plant") == 0;
    if (argc >= 3 && std::strcmp(argv[1], "record") == 0) return record(argv[2], plant);
    if (argc >= 4 && std::strcmp(argv[1], "replay") == 0) return replay(argv[2], argv[3], plant);
    std::fprintf(stderr, "usage: session_tool record DIR [--plant] | replay FILE DIR [--plant]\n");
    return 2;
}
