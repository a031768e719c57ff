// The audio engine of a device: every call goes to static methods of the Java
// sound classes, org/lumo/engine/EngineMusic (background music) and
// org/lumo/engine/EngineSound (effects), with asset names as paths inside the
// package's assets/ (jni/README.md lists the signatures). A class or method
// Java does not have is skipped and logged, like every Java call; volumes are
// kept here as well, so they read back what was set when Java cannot answer.
#pragma once

#include "engine/audio/Audio.h"

namespace engine {

class JavaAudioEngine final : public AudioEngine {
public:
    static constexpr const char* kMusicClass = "org/lumo/engine/EngineMusic";
    static constexpr const char* kSoundClass = "org/lumo/engine/EngineSound";

    void preloadBackgroundMusic(const std::string& file) override;
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic(bool releaseData) override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void rewindBackgroundMusic() override;
    bool willPlayBackgroundMusic() override;
    bool isBackgroundMusicPlaying() override;
    float getBackgroundMusicVolume() override;
    void setBackgroundMusicVolume(float volume) override;
    float getEffectsVolume() override;
    void setEffectsVolume(float volume) override;
    // The id Java's playEffect returned (0 when it returned none, or <= 0).
    unsigned playEffect(const std::string& file, bool loop) override;
    void pauseEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeEffect(unsigned id) override;
    void resumeAllEffects() override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& file) override;
    void unloadEffect(const std::string& file) override;

private:
    std::string musicFile_;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
};

}  // namespace engine
