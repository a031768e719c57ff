/*
 * Lets a host inspect and steer the running game as text. A dump writes the game's globals first,
 * then walks a list of contributors, and each of those looks at the running scene and writes
 * nothing when its own screen is not up. Commands go the other way: a name and its arguments are
 * checked here, then turned into calls on the game's entry points, the touch dispatcher or the
 * director. The contributor list is the only state kept here; the rest is read from the live scene
 * and the globals at the time of the call.
 */
#include "GameHost.h"

#include <algorithm>
#include <cstdlib>

#include "GameEntry.h"
#include "Globals.h"
#include "LevelScene.h"
#include "LevelTable.h"
#include "LumoButtonImage.h"
#include "LumoScrollview.h"
#include "MainScreenScene.h"
#include "ScreenRegistry.h"
#include "engine/director/Director.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"

namespace {

// The first layer of the running scene, when it is a T.
template <class T>
T* runningLayer() {
    engine::Scene* running = engine::Director::shared().getRunningScene();
    // Between scenes, or with a scene that has no children, the result is null just as for a layer
    // of another type, so callers need one check only.
    if (!running || running->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(running->getChildren().front());
}

// Fields of the running level.
void dumpLevel(engine::host::Json& json) {
    constexpr int kN = levels::kObjectCount;
    auto* lv = runningLayer<LevelScene>();
    // An emptied level still runs for one frame before the completed screen.
    if (!lv || lv->isEmptied()) return;
    json.key("timer").value(lv->timerText());
    json.key("score_label").value(lv->scoreText());
    json.key("hint_label").value(lv->hintText());
    std::vector<int> panel;
    for (int i = 1; i <= kN; ++i)
        if (lv->panelPicture(i)->isVisible()) panel.push_back(i);
    // The panel is listed as it reads from left to right, not by object number. Objects 2, 5 and 9
    // at x 300, 100 and 100 come out as 5, 9, 2: the stable sort keeps equal positions in number
    // order.
    std::stable_sort(panel.begin(), panel.end(), [lv](int a, int b) {
        return lv->panelPicture(a)->getPositionX() < lv->panelPicture(b)->getPositionX();
    });
    json.key("panel").beginArray();
    for (int i : panel) json.value(i);
    json.endArray();
    json.key("found").beginArray();
    for (int i = 1; i <= kN; ++i)
        if (lv->foundFlag(i)) json.value(i);
    json.endArray();
    // An object is in flight while its found flag is set but its found count is still zero, so
    // each number here is also in the "found" list.
    json.key("flying").beginArray();
    for (int i = 1; i <= kN; ++i)
        if (lv->foundFlag(i) && !lv->foundCount(i)) json.value(i);
    json.endArray();
    json.key("homes").beginArray();
    // Pairs are written for all objects, found or not, so entry 0 of the array belongs to object
    // 1.
    for (int i = 1; i <= kN; ++i) json.beginArray().value(lv->homeX(i)).value(lv->homeY(i)).endArray();
    json.endArray();
}

// Where the strip of the running screen (level or bunch selection) rests:
// scripts aim their taps with it.
void dumpStrip(engine::host::Json& json) {
    // Asking for a plain Node accepts a first layer of any class; the strip is then looked for
    // among its direct children, and the first one found is reported.
    engine::Node* layer = runningLayer<engine::Node>();
    if (!layer) return;
    for (engine::Node* child : layer->getChildren()) {
        if (auto* strip = dynamic_cast<LumoScroll*>(child)) {
            json.key("strip_x").value(strip->menu()->getPositionX());
            json.key("strip_pages").beginArray().value(strip->startPage().x).value(strip->endPage().x).endArray();
            return;
        }
    }
}

// Fields of the running main screen.
void dumpMainScreen(engine::host::Json& json) {
    auto* main = runningLayer<MainScreenScene>();
    if (!main) return;
    json.key("panel_open").value(main->isPanelOpen());
    json.key("panel_enabled").value(main->soundItem()->isEnabled());
    json.key("main_touch").value(main->isTouchEnabled());
}

// The screens' own fields come first, then those added by others.
std::vector<std::function<void(engine::host::Json&)>>& contributors() {
    // Built on the first call, so a contributor registered from another file's static initialiser
    // still lands after these three.
    static std::vector<std::function<void(engine::host::Json&)>> list = {dumpLevel, dumpStrip, dumpMainScreen};
    return list;
}

bool parseSize(const std::string& text, int& out) {
    // Six characters at most keep the value within 999999, so the narrowing to int below loses
    // nothing.
    if (text.empty() || text.size() > 6) return false;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    // Trailing characters refuse the whole text: "480" gives 480, while "48x", "0" and "-5" fail
    // and leave out untouched.
    if (*end != '\0' || v <= 0) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

void addDumpContributor(std::function<void(engine::host::Json&)> contributor) {
    contributors().push_back(std::move(contributor));
}

void GameHost::addDumpFields(engine::host::Json& json) {
    json.key("score_global").value(score_global);
    json.key("hint_global").value(hint_global);
    json.key("level").value(level);
    json.key("startlevel").value(startlevel);
    json.key("music").value(music);
    json.key("ScalePixels").value(static_cast<double>(ScalePixels));
    // A contributor must not register another while it runs: growing the vector could move the
    // elements this loop is walking.
    for (auto& contributor : contributors()) contributor(json);
}

// The result says whether the name is a command of this class, not whether it worked: a known
// command with bad arguments returns true and fills error, an unknown name returns false and
// leaves error alone.
bool GameHost::handleCommand(const std::string& name, const std::vector<std::string>& args, std::string& error) {
    if (name == "java") {
        if (args.empty()) {
            error = "java needs a callback name";
            return true;
        }
        const std::string& callback = args[0];
        if (callback == "ScaleMyView") {
            // No text stands for a null Java string.
            if (args.size() < 2) {
                GameEntry::scaleMyView(std::nullopt);
            } else {
                std::string text = args[1];
                // The words are joined again with single spaces, so the arguments ScaleMyView,
                // Level, two deliver "Level two".
                for (size_t i = 2; i < args.size(); ++i) text += " " + args[i];
                GameEntry::scaleMyView(text);
            }
        } else if (callback == "isAdColonyAdAvailable") {
            GameEntry::isAdColonyAdAvailable();
        } else if (callback == "AdColonyVideoShown") {
            GameEntry::adColonyVideoShown();
        } else if (callback == "saveShareCallback") {
            GameEntry::saveShareCallback();
        } else {
            error = "unknown java callback: " + callback;
        }
        return true;
    }
    if (name == "surface-lost") {
        engine::TouchDispatcher::shared().cancelAll();
        return true;
    }
    if (name == "init") {
        int w = 0, h = 0;
        if (args.size() != 2 || !parseSize(args[0], w) || !parseSize(args[1], h)) {
            error = "init needs a width and a height in pixels";
            return true;
        }
        GameEntry::rendererInit(w, h);
        return true;
    }
    if (name == "open") {
        if (args.size() != 1) {
            error = "open needs a screen class name";
            return true;
        }
        screens::SceneFactory factory = screens::find(args[0]);
        if (!factory) {
            error = "unknown screen: " + args[0];
            return true;
        }
        engine::Director& director = engine::Director::shared();
        engine::Scene* scene = factory();
        // A scene still waiting to run counts as well, so a second open before the first has taken
        // over replaces it instead of starting the director twice.
        if (director.getRunningScene() || director.getNextScene()) {
            director.replaceScene(scene);
        } else {
            director.runWithScene(scene);
        }
        return true;
    }
    return false;
}
