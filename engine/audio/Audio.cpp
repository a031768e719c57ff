// The audio engine in use, the silent engine and volume clamping.
#include <atomic>
#include <cmath>

#include "engine/audio/Audio.h"

namespace engine {

// Hands out the process-wide audio engine through one atomic pointer, which setAudioEngine writes
// and audio() reads on every call. While the pointer is null, audio() falls back to a silent
// engine built on first need, so callers get a usable reference without testing for null. The
// clamp is shared with the recording engine, so both report volumes alike: 1.5 becomes 1, and NaN,
// which would slip through plain comparisons, becomes 0.
float clampVolume(float v) {
    if (std::isnan(v) || v < 0.0f) return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

namespace {

// Plays nothing, but answers like an engine with nothing playing, so code that
// reads volumes back sees what it set.
class SilentAudioEngine final : public AudioEngine {
public:
    void preloadBackgroundMusic(const std::string&) override {}
    void playBackgroundMusic(const std::string&, bool) override {}
    void stopBackgroundMusic(bool) override {}
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
    void rewindBackgroundMusic() override {}
    bool willPlayBackgroundMusic() override { return false; }
    bool isBackgroundMusicPlaying() override { return false; }
    float getBackgroundMusicVolume() override { return music_; }
    void setBackgroundMusicVolume(float volume) override { music_ = clampVolume(volume); }
    float getEffectsVolume() override { return effects_; }
    void setEffectsVolume(float volume) override { effects_ = clampVolume(volume); }
    unsigned playEffect(const std::string&, bool) override { return 0; }
    void pauseEffect(unsigned) override {}
    void pauseAllEffects() override {}
    void resumeEffect(unsigned) override {}
    void resumeAllEffects() override {}
    void stopEffect(unsigned) override {}
    void stopAllEffects() override {}
    void preloadEffect(const std::string&) override {}
    void unloadEffect(const std::string&) override {}

private:
    float music_ = 1.0f, effects_ = 1.0f;
};

// Built once and never deleted, so the reference stays valid even while other static objects are
// destroyed at exit.
SilentAudioEngine& silent() {
    static SilentAudioEngine* engine = new SilentAudioEngine();
    return *engine;
}

std::atomic<AudioEngine*> current{nullptr};

}  // namespace

// One load serves both the test and the dereference, so a setAudioEngine call in between cannot
// turn e null. An installed engine must outlive the references returned here.
AudioEngine& audio() {
    AudioEngine* e = current.load();
    return e ? *e : silent();
}

void setAudioEngine(AudioEngine* engine) { current.store(engine); }
bool hasAudioEngine() { return current.load() != nullptr; }

}  // namespace engine
