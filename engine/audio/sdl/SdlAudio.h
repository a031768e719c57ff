// The audio engine on SDL_mixer: one background music stream and effects on
// mixing channels. Files are asset names, read through FileUtils::readAsset. When no
// sound device can be opened every call is accepted and nothing plays
// (playEffect then returns 0), after one log line.
#pragma once

#include <map>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"

namespace engine {

class SdlAudioEngine : public AudioEngine {
public:
    // Opens the sound device (SDL's audio subsystem is started when needed).
    SdlAudioEngine();
    ~SdlAudioEngine() override;
    bool isOpen() const { return open_; }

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
    unsigned playEffect(const std::string& file, bool loop) override;
    void pauseEffect(unsigned id) override;
    void pauseAllEffects() override;
    void resumeEffect(unsigned id) override;
    void resumeAllEffects() override;
    void stopEffect(unsigned id) override;
    void stopAllEffects() override;
    void preloadEffect(const std::string& file) override;
    void unloadEffect(const std::string& file) override;

    // The mixing channel an effect id plays on, or -1 when it has finished.
    int channelOf(unsigned id) const;

private:
    struct Chunk;
    Chunk* loadEffect(const std::string& file);
    bool loadMusic(const std::string& file);
    void releaseMusic();

    bool open_ = false;
    bool startedAudio_ = false;
    void* music_ = nullptr;  // Mix_Music*
    std::vector<uint8_t> musicBytes_;  // what music_ streams from
    std::string musicFile_;
    float musicVolume_ = 1.0f;
    float effectsVolume_ = 1.0f;
    std::map<std::string, std::unique_ptr<Chunk>> effects_;
    std::vector<unsigned> channelIds_;  // effect id per channel (0 = none)
    unsigned nextId_ = 1;
};

}  // namespace engine
