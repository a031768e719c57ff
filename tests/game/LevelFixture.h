// A level running in the whole game (GameHarness), reached by number, with the
// random source seeded so that each test sees the same pick. Helpers tap
// objects at their homes and read the panel as the player sees it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Globals.h"
#include "LevelScene.h"
#include "engine/base/Geometry.h"
#include "engine/base/Random.h"
#include "tests/support/GameHarness.h"

namespace test {

// Frames of 1/60 s in a span of game time, rounded to the nearest frame.
inline int framesIn(double seconds) { return int(seconds * 60.0 + 0.5); }

// Sound effects played since the last clearAudio, in order; a stop of every
// effect shows as "stopAllEffects".
inline std::vector<std::string> effects(GameHarness& game) {
    std::vector<std::string> out;
    for (const engine::AudioCall& c : game.audioCalls()) {
        if (c.call == "playEffect" && !c.args.empty()) out.push_back(c.args[0].text);
        if (c.call == "stopAllEffects") out.push_back(c.call);
    }
    return out;
}

// Screen names reported to analytics since the last clearJava.
inline std::vector<std::string> screensSent(GameHarness& game) {
    std::vector<std::string> out;
    for (const auto& r : game.javaCalls())
        if (r.method == "sendScreen" && !r.args.empty()) out.push_back(argText(r.args[0]));
    return out;
}

class LevelPlay {
public:
    explicit LevelPlay(int n, uint64_t seed = 7) : number_(n) {
        engine::Random::seed(seed);
        EXPECT_TRUE(game.open("Level" + std::to_string(n) + "Scene"));
    }
    ~LevelPlay() { engine::Random::useSystem(); }
    LevelPlay(const LevelPlay&) = delete;
    LevelPlay& operator=(const LevelPlay&) = delete;

    GameHarness game;

    // The running level (nullptr once another screen runs).
    LevelScene* level() const { return game.layerAs<LevelScene>(); }
    LevelScene& lv() const {
        LevelScene* l = level();
        EXPECT_NE(l, nullptr) << "no level runs; running: " << game.sceneName();
        return *l;
    }
    int number() const { return number_; }

    // Object numbers whose panel pictures show, left to right.
    std::vector<int> panel() const {
        std::vector<int> out;
        LevelScene& l = lv();
        for (int i = 1; i <= 15; ++i)
            if (l.panelPicture(i)->isVisible()) out.push_back(i);
        std::stable_sort(out.begin(), out.end(), [&l](int a, int b) {
            return l.panelPicture(a)->getPositionX() < l.panelPicture(b)->getPositionX();
        });
        return out;
    }
    bool listed(int i) const { return lv().panelPicture(i)->isVisible(); }
    // An object that exists but is not in the panel yet.
    int firstWaiting() const {
        for (int i = 1; i <= 15; ++i)
            if (!listed(i) && !lv().foundFlag(i)) return i;
        return 0;
    }
    engine::Point home(int i) const { return engine::Point(float(lv().homeX(i)), float(lv().homeY(i))); }
    void tapHome(int i) {
        const engine::Point p = home(i);
        game.tap(p.x, p.y);
    }
    void tapCentre(engine::Node* node) {
        const engine::Rect box = node->boundingBox();
        game.tap(box.origin.x + box.size.width / 2, box.origin.y + box.size.height / 2);
    }
    // Lowest-numbered object whose box holds p, other than `except` (0 when none).
    int lowestObjectAt(engine::Point p, int except = 0) const {
        for (int i = 1; i <= 15; ++i)
            if (i != except && lv().objectPicture(i)->boundingBox().containsPoint(p)) return i;
        return 0;
    }
    // A listed object whose home no other object's box covers (0 when none).
    int clearListed() const {
        for (int i : panel())
            if (lowestObjectAt(home(i), i) == 0 && lv().isAtHome(i) && !lv().foundFlag(i)) return i;
        return 0;
    }
    // A window point above the free band that no object's box holds.
    engine::Point emptySpotAbove() const {
        for (float y = 300; y > 205; y -= 5)
            for (float x = 10; x < 470; x += 5)
                if (lowestObjectAt(engine::Point(x, y)) == 0) return engine::Point(x, y);
        ADD_FAILURE() << "no empty spot above the free band";
        return engine::Point(0, 0);
    }

    // Finds objects one at a time until one is left to find, tapping the
    // leftmost listed one at its home (where boxes overlap the lower-numbered
    // object wins, which is listed too) and waiting out each flight. Returns
    // the object numbers found, in order.
    std::vector<int> findAllButOne() {
        std::vector<int> found;
        for (int guard = 0; guard < 40 && foundTotal() < 14; ++guard) {
            int target = 0;
            for (int i : panel())
                if (lv().isAtHome(i) && !lv().foundFlag(i)) {
                    target = i;
                    break;
                }
            if (!target) break;
            const int before = foundTotal();
            tapHome(target);
            EXPECT_EQ(foundTotal(), before + 1) << "tap at the home of " << target << " found nothing";
            for (int i = 1; i <= 15; ++i)
                if (lv().foundFlag(i) && std::find(found.begin(), found.end(), i) == found.end()) found.push_back(i);
            game.wait(3.1);
        }
        return found;
    }
    int foundTotal() const {
        int n = 0;
        for (int i = 1; i <= 15; ++i) n += lv().foundFlag(i);
        return n;
    }

private:
    int number_;
};

}  // namespace test
