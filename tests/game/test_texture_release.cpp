// Texture memory over scene changes: a scene that leaves for good takes the
// pictures only it used with it, and the pictures the next scene shares with
// it are never decoded again.
#include <gtest/gtest.h>

#include <set>

#include "LevelCompletedScene.h"
#include "LevelFailedScene.h"
#include "LevelScenes.h"
#include "engine/base/Geometry.h"
#include "engine/director/Director.h"
#include "engine/render/Texture.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Node.h"
#include "engine/scene/SceneRoot.h"
#include "engine/scene/Sprite.h"
#include "tests/game/LevelFixture.h"

using test::GameHarness;

namespace {

std::set<std::string> spriteTextures(engine::Node* node, std::set<std::string> out = {}) {
    if (!node) return out;
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node); sprite && sprite->getTexture())
        if (!sprite->getTexture()->key.empty()) out.insert(sprite->getTexture()->key);
    for (engine::Node* child : node->getChildren()) out = spriteTextures(child, std::move(out));
    return out;
}

// The pictures every scene on the stack shows.
std::set<std::string> picturesOnStage() {
    std::set<std::string> out;
    for (engine::Scene* s : engine::Director::shared().sceneStack()) out = spriteTextures(s, std::move(out));
    return out;
}

// Records what the texture cache decodes while it lives.
struct DecodeLog {
    std::vector<std::string> names;
    DecodeLog() {
        engine::TextureCache::setDecodeObserver([this](const std::string& n) { names.push_back(n); });
    }
    ~DecodeLog() { engine::TextureCache::setDecodeObserver(nullptr); }
};

engine::Point centreOf(engine::Node* node) {
    const engine::Rect b = node->boundingBox();
    return engine::Point(b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2);
}

// Runs a scene change and checks both halves of the policy: no picture the
// outgoing scenes showed is decoded again, and afterwards the cache holds
// only pictures something still uses.
void expectChangeKeepsShared(GameHarness& game, const std::function<void()>& change, const std::string& arrives,
                             size_t minShared) {
    const std::set<std::string> before = picturesOnStage();
    ASSERT_FALSE(before.empty());
    DecodeLog log;
    change();
    for (int i = 0; i < 120 && !game.sceneIs(arrives); ++i) game.frame();
    ASSERT_TRUE(game.sceneIs(arrives)) << game.sceneName();
    game.frames(2);  // the transition's own scene has left too
    for (const std::string& name : log.names)
        EXPECT_EQ(before.count(name), 0u) << name << " was on stage before the change and was decoded again";
    const std::set<std::string> after = picturesOnStage();
    size_t shared = 0;
    for (const std::string& name : after) shared += before.count(name);
    EXPECT_GE(shared, minShared) << "the change should share pictures, or the case shows nothing";
    for (const std::string& name : before) {
        if (after.count(name)) continue;
        engine::Texture* t = engine::TextureCache::shared().find(name);
        // Only the game's globals (the per-level pause overlays) may keep a
        // picture of a scene that left.
        EXPECT_TRUE(t == nullptr || t->retainCount() > 1) << name << " is cached with nothing using it";
    }
}

TEST(TextureRelease, ReplayFromTheFailedScreenDecodesNothingTheLevelShares) {
    test::LevelPlay play(4);
    play.game.wait(181.0);
    ASSERT_TRUE(play.game.sceneIs("LevelFailedScene")) << play.game.sceneName();
    auto* failed = play.game.layerAs<LevelFailedScene>();
    expectChangeKeepsShared(
        play.game, [&] { const engine::Point p = centreOf(failed->replayButton()); play.game.tap(p.x, p.y); },
        "Level4Scene", 10);
}

TEST(TextureRelease, ReplayFromTheCompletedScreenAndBackToTheSelection) {
    GameHarness game;
    level = 6;
    ASSERT_TRUE(game.open("Level6Scene"));
    ASSERT_TRUE(game.open("LevelCompletedScene"));
    auto* done = game.layerAs<LevelCompletedScene>();
    ASSERT_NE(done, nullptr);
    expectChangeKeepsShared(game, [&] { const engine::Point p = centreOf(done->replayButton()); game.tap(p.x, p.y); },
                            "Level6Scene", 0);
    // Back from the level to the selection.
    expectChangeKeepsShared(game, [&] { game.back(); }, "LevelSelectionScene", 0);
}

TEST(TextureRelease, PicturesOnlyALeftSceneUsedAreReleasedUnlessTurnedOff) {
    GameHarness game;
    ASSERT_TRUE(game.open("Level2Scene"));
    const size_t levelBytes = engine::TextureCache::shared().byteSize();
    ASSERT_GT(levelBytes, 0u);
    ASSERT_TRUE(game.open("MainScreenScene"));
    game.frames(2);
    const size_t mainBytes = engine::TextureCache::shared().byteSize();
    EXPECT_LT(mainBytes, levelBytes) << "the level's own pictures are released with it";
    for (const std::string& name : picturesOnStage())
        EXPECT_NE(engine::TextureCache::shared().find(name), nullptr) << name << " is on stage";

    // Off by choice: pictures stay.
    engine::Director::shared().setReleaseUnusedTexturesOnSceneChange(false);
    ASSERT_TRUE(game.open("Level3Scene"));
    ASSERT_TRUE(game.open("MainScreenScene"));
    game.frames(2);
    EXPECT_GT(engine::TextureCache::shared().byteSize(), mainBytes);
    engine::Director::shared().setReleaseUnusedTexturesOnSceneChange(true);
}

}  // namespace
