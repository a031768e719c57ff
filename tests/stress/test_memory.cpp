// Memory over many rounds of the game's main loop: level selection -> level
// (won by tapping every listed object) -> completed screen -> menu -> level
// selection. The live heap and the texture cache must level off; leaks at exit
// are LeakSanitizer's part in the ASan build.
#include <malloc.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Globals.h"
#include "LevelCompletedScene.h"
#include "LevelScene.h"
#include "LevelSelectionScene.h"
#include "LumoButtonImage.h"
#include "engine/base/Geometry.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "tests/support/GameHarness.h"

namespace {

using test::GameHarness;

engine::Point centreInWorld(engine::Node* node) {
    const engine::Size s = node->getContentSize();
    return node->convertToWorldSpace(engine::Point(s.width / 2, s.height / 2));
}

bool inWindow(engine::Point p) { return p.x > 0 && p.x < 480 && p.y > 0 && p.y < 320; }

// Run with glibc's per-thread cache off (tests.cmake): blocks it keeps count
// as in use here.
size_t liveHeapBytes() {
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
}

// Drops what the harness collects (log lines, audio and Java calls), which
// would otherwise grow with every cycle and hide the game's own figures.
void forgetRecords(GameHarness& game) {
    game.clearLog();
    game.clearAudio();
    game.clearJava();
    game.messageBoxes();
}

class MemoryCycles : public ::testing::Test {
protected:
    // The level buttons a finger can reach without dragging the strip.
    std::vector<int> reachableLevels() {
        std::vector<int> out;
        auto* selection = game_.layerAs<LevelSelectionScene>();
        if (!selection) return out;
        for (int n = 1; n <= LevelSelectionScene::kLevelCount; ++n) {
            LumoButtonImage* b = selection->levelButton(n);
            if (b && inWindow(centreInWorld(b))) out.push_back(n);
        }
        return out;
    }

    // One round from the level selection back to it. Returns false (with a
    // test failure) when the game did not follow.
    bool cycle(int levelNumber) {
        auto* selection = game_.layerAs<LevelSelectionScene>();
        if (!selection) {
            ADD_FAILURE() << "not on the level selection but on " << game_.sceneName();
            return false;
        }
        const engine::Point p = centreInWorld(selection->levelButton(levelNumber));
        game_.tap(p.x, p.y);
        game_.frames(2);
        LevelScene* lvl = game_.layerAs<LevelScene>();
        if (!lvl || lvl->number() != levelNumber) {
            ADD_FAILURE() << "level button " << levelNumber << " led to " << game_.sceneName();
            return false;
        }
        // Tap every listed object at home, as a player who sees them all.
        for (int guard = 0; guard < 4000 && game_.layerAs<LevelScene>() == lvl; ++guard) {
            if (!lvl->isCompletionStarted()) {
                for (int i = 1; i <= levels::kObjectCount; ++i) {
                    if (lvl->panelPicture(i)->isVisible() && lvl->foundFlag(i) == 0 && lvl->isAtHome(i)) {
                        const engine::Point o = centreInWorld(lvl->objectPicture(i));
                        game_.tap(o.x, o.y);
                        break;
                    }
                }
            }
            game_.frames(5);
        }
        auto* completed = game_.layerAs<LevelCompletedScene>();
        if (!completed) {
            ADD_FAILURE() << "level " << levelNumber << " ended on " << game_.sceneName();
            return false;
        }
        const engine::Point m = centreInWorld(completed->menuButton());
        game_.tap(m.x, m.y);
        game_.wait(1.2);  // the fade
        if (!game_.sceneIs("LevelSelectionScene")) {
            ADD_FAILURE() << "menu led to " << game_.sceneName();
            return false;
        }
        forgetRecords(game_);
        return true;
    }

    GameHarness game_;
};

TEST_F(MemoryCycles, TwoHundredLevelRoundsLevelOffTheHeapAndTheTextureCache) {
    ASSERT_TRUE(game_.open("LevelSelectionScene"));
    game_.frames(2);
    const std::vector<int> levelsInReach = reachableLevels();
    ASSERT_GE(levelsInReach.size(), 2u) << "the strip shows fewer than two level buttons";

    [[maybe_unused]] size_t heapAt10 = 0;
    size_t texturesAt10 = 0, textureBytesAt10 = 0;
    const int scoreBefore = score_global;
    for (int c = 1; c <= 200; ++c) {
        ASSERT_TRUE(cycle(levelsInReach[c % levelsInReach.size()])) << "cycle " << c;
        if (getenv("HEAP_TRACE") && c % 10 == 0) std::printf("cycle %d heap %zu\n", c, liveHeapBytes());
        if (c == 10) {
            heapAt10 = liveHeapBytes();
            texturesAt10 = engine::TextureCache::shared().count();
            textureBytesAt10 = engine::TextureCache::shared().byteSize();
        }
    }
    EXPECT_EQ(score_global, scoreBefore + 200 * 15 * 10) << "every object found, none missed";

    EXPECT_LE(engine::TextureCache::shared().count(), texturesAt10);
    EXPECT_LE(engine::TextureCache::shared().byteSize(), textureBytesAt10);
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "live heap figures come from glibc malloc; under ASan LeakSanitizer checks at exit instead";
#else
    const size_t heapAt200 = liveHeapBytes();
    std::printf("live heap: cycle 10 %zu bytes, cycle 200 %zu bytes (%+.3f %%); textures %zu (%zu bytes)\n", heapAt10,
                heapAt200, 100.0 * (double(heapAt200) - double(heapAt10)) / double(heapAt10), texturesAt10,
                textureBytesAt10);
    RecordProperty("heap_cycle_10", std::to_string(heapAt10));
    RecordProperty("heap_cycle_200", std::to_string(heapAt200));
    EXPECT_LE(double(heapAt200), double(heapAt10) * 1.01) << "the live heap grew by more than 1 % over 190 rounds";
#endif
}

}  // namespace
