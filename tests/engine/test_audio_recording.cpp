// Audio: volume clamping, the recording engine's state and call list,
// forwarding, and the engine in use.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/audio/Audio.h"

namespace {

using namespace engine;

TEST(AudioTest, VolumesAreClampedToZeroToOne) {
    // Pairs of input and expected result. NaN needs care because all ordered comparisons with it
    // are false: a plain min/max clamp could let it through, while 0 is wanted here.
    const std::pair<float, float> cases[] = {
        {0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {10.0f, 1.0f}, {-0.1f, 0.0f},
        {1.0001f, 1.0f}, {INFINITY, 1.0f}, {-INFINITY, 0.0f}, {NAN, 0.0f},
    };
    for (auto [in, out] : cases) EXPECT_EQ(clampVolume(in), out) << "volume " << in;
}

TEST(AudioTest, RecordingKeepsVolumesClampedButRecordsWhatWasAsked) {
    RecordingAudioEngine a;
    // Both values lie outside the range on purpose: the getters must give the clamped 1 and 0, the
    // call list the original 10 and -3.
    a.setBackgroundMusicVolume(10.0f);
    a.setEffectsVolume(-3.0f);
    EXPECT_EQ(a.getBackgroundMusicVolume(), 1.0f);
    EXPECT_EQ(a.getEffectsVolume(), 0.0f);
    const auto calls = a.takeCalls();
    // Two setters and two getters: queries are recorded as well, which is why index 2 below is a
    // getter.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].call, "setBackgroundMusicVolume");
    ASSERT_EQ(calls[0].args.size(), 1u);
    EXPECT_EQ(calls[0].args[0].kind, AudioCall::Arg::Number);
    EXPECT_DOUBLE_EQ(calls[0].args[0].number, 10.0);
    EXPECT_EQ(calls[1].call, "setEffectsVolume");
    EXPECT_DOUBLE_EQ(calls[1].args[0].number, -3.0);
    EXPECT_EQ(calls[2].call, "getBackgroundMusicVolume");
    EXPECT_TRUE(a.calls().empty()) << "taking clears the list";
}

TEST(AudioTest, MusicStateFollowsTheCallsLikeAnEngine) {
    RecordingAudioEngine a;
    // The state expected after a step has run; the call text only labels failures.
    struct Step {
        const char* call;
        bool playing, paused, loaded;
        std::string file;
    };
    // The steps run in order on one engine, each starting from the state the last one left, so
    // adding or moving a step changes what the later ones should expect. Resume works only from a
    // pause: after a stop it does nothing, though the file is still loaded. Rewind needs just a
    // loaded file and starts it again.
    std::vector<std::pair<std::function<void()>, Step>> steps = {
        {[&] { a.pauseBackgroundMusic(); }, {"pause with nothing playing", false, false, false, ""}},
        {[&] { a.preloadBackgroundMusic("bg.mp3"); }, {"preload", false, false, true, "bg.mp3"}},
        {[&] { a.playBackgroundMusic("theme.ogg", true); }, {"play", true, false, true, "theme.ogg"}},
        {[&] { a.pauseBackgroundMusic(); }, {"pause", false, true, true, "theme.ogg"}},
        {[&] { a.resumeBackgroundMusic(); }, {"resume", true, false, true, "theme.ogg"}},
        {[&] { a.resumeBackgroundMusic(); }, {"resume while playing", true, false, true, "theme.ogg"}},
        {[&] { a.stopBackgroundMusic(false); }, {"stop, keep data", false, false, true, "theme.ogg"}},
        {[&] { a.resumeBackgroundMusic(); }, {"resume after stop", false, false, true, "theme.ogg"}},
        {[&] { a.rewindBackgroundMusic(); }, {"rewind restarts", true, false, true, "theme.ogg"}},
        {[&] { a.stopBackgroundMusic(true); }, {"stop, release", false, false, false, ""}},
        {[&] { a.rewindBackgroundMusic(); }, {"rewind with nothing loaded", false, false, false, ""}},
    };
    for (auto& [fn, s] : steps) {
        fn();
        EXPECT_EQ(a.musicPlaying, s.playing) << s.call;
        // The query must agree with the public field, whichever of the two a test reads.
        EXPECT_EQ(a.isBackgroundMusicPlaying(), s.playing) << s.call;
        EXPECT_EQ(a.musicPaused, s.paused) << s.call;
        EXPECT_EQ(a.musicLoaded, s.loaded) << s.call;
        EXPECT_EQ(a.musicFile, s.file) << s.call;
    }
    EXPECT_FALSE(a.willPlayBackgroundMusic());
}

TEST(AudioTest, EffectsGetDistinctIdsAndStopRemovesThem) {
    RecordingAudioEngine a;
    const unsigned first = a.playEffect("click.ogg", false);
    const unsigned second = a.playEffect("loop.ogg", true);
    // An empty name starts nothing and returns 0, the value that stands for no effect, so it does
    // not appear in playingEffects either.
    const unsigned none = a.playEffect("", false);
    EXPECT_GT(first, 0u);
    EXPECT_GT(second, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(none, 0u) << "nothing to play";
    EXPECT_EQ(a.playingEffects, (std::vector<unsigned>{first, second}));
    a.stopEffect(first);
    EXPECT_EQ(a.playingEffects, (std::vector<unsigned>{second}));
    a.stopEffect(9999);  // unknown: nothing
    EXPECT_EQ(a.playingEffects.size(), 1u);
    a.playEffect("x.ogg", false);
    // Two effects are still listed here, the looping one and x.ogg, so the call has more than one
    // to remove.
    a.stopAllEffects();
    EXPECT_TRUE(a.playingEffects.empty());

    const auto calls = a.takeCalls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0].call, "playEffect");
    ASSERT_EQ(calls[0].args.size(), 2u);
    EXPECT_EQ(calls[0].args[0].text, "click.ogg");
    EXPECT_EQ(calls[0].args[1].kind, AudioCall::Arg::Bool);
    // The second argument is the loop flag: false for click.ogg, true for loop.ogg.
    EXPECT_FALSE(calls[0].args[1].flag);
    EXPECT_TRUE(calls[1].args[1].flag);
    EXPECT_EQ(calls[0].id, first);
    EXPECT_EQ(calls[1].id, second);
    // The refused empty name is still recorded, with the id 0 that the caller got.
    EXPECT_EQ(calls[2].id, 0u);
    EXPECT_EQ(calls[3].call, "stopEffect");
    EXPECT_EQ(calls[3].id, first);
}

TEST(AudioTest, ForwardingPassesEveryCallAndUsesTheOtherEnginesIds) {
    RecordingAudioEngine inner;
    // A recognisable start value: if outer returns 500, the id came from inner.
    inner.nextId = 500;
    // The outer engine calls into inner, so inner is declared first and is destroyed last.
    RecordingAudioEngine outer(&inner);
    outer.preloadBackgroundMusic("m.ogg");
    outer.playBackgroundMusic("m.ogg", true);
    outer.pauseBackgroundMusic();
    outer.resumeBackgroundMusic();
    outer.rewindBackgroundMusic();
    outer.stopBackgroundMusic(false);
    outer.setBackgroundMusicVolume(0.25f);
    outer.setEffectsVolume(10.0f);
    outer.preloadEffect("e.ogg");
    const unsigned id = outer.playEffect("e.ogg", false);
    // The id that came back through outer is used for the following calls, as a game would do.
    outer.pauseEffect(id);
    outer.resumeEffect(id);
    outer.pauseAllEffects();
    outer.resumeAllEffects();
    outer.stopEffect(id);
    outer.stopAllEffects();
    outer.unloadEffect("e.ogg");
    EXPECT_EQ(id, 500u) << "later calls must name the effect the way the playing engine knows it";

    std::vector<std::string> outerNames, innerNames;
    for (const AudioCall& c : outer.takeCalls()) outerNames.push_back(c.call);
    for (const AudioCall& c : inner.takeCalls()) innerNames.push_back(c.call);
    EXPECT_EQ(outerNames.size(), 17u);
    // Equal lists mean that each of the 17 calls was passed on once, under the same name and in
    // the same order.
    EXPECT_EQ(innerNames, outerNames);
    EXPECT_EQ(inner.musicVolume, 0.25f);
    // The outer engine was given 10, and the value kept by inner is clamped to 1.
    EXPECT_EQ(inner.effectsVolume, 1.0f);
}

TEST(AudioTest, SilentEngineUntilAnotherIsInstalled) {
    // Null selects the built-in silent engine. The reference taken next is compared at the end to
    // show that the same object comes back.
    setAudioEngine(nullptr);
    AudioEngine& silent = audio();
    EXPECT_EQ(silent.playEffect("a.ogg", false), 0u);
    silent.setBackgroundMusicVolume(5.0f);
    EXPECT_EQ(silent.getBackgroundMusicVolume(), 1.0f);
    silent.setBackgroundMusicVolume(0.0f);
    EXPECT_EQ(silent.getBackgroundMusicVolume(), 0.0f);
    // The silent engine outlives this test and keeps its volume, so full volume is put back.
    silent.setBackgroundMusicVolume(1.0f);
    EXPECT_FALSE(silent.isBackgroundMusicPlaying());

    RecordingAudioEngine rec;
    setAudioEngine(&rec);
    EXPECT_EQ(&audio(), &rec);
    audio().playBackgroundMusic("x.mp3", false);
    EXPECT_TRUE(rec.musicPlaying);
    // Must happen before rec goes out of scope, since audio() hands out the installed object
    // itself and would otherwise refer to a destroyed one.
    setAudioEngine(nullptr);
    EXPECT_EQ(&audio(), &silent);
}

}  // namespace
