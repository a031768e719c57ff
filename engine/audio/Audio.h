// The audio engine: background music and sound effects. Volumes are clamped to
// 0.0..1.0. Backends: SDL_mixer (engine/audio/sdl), a recording one for tests
// and dumps, and a silent one.
#pragma once

#include <string>
#include <vector>

namespace engine {

class AudioEngine {
public:
    virtual ~AudioEngine() = default;
    virtual void preloadBackgroundMusic(const std::string& file) = 0;
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void stopBackgroundMusic(bool releaseData) = 0;
    virtual void pauseBackgroundMusic() = 0;
    virtual void resumeBackgroundMusic() = 0;
    virtual void rewindBackgroundMusic() = 0;
    virtual bool willPlayBackgroundMusic() = 0;
    virtual bool isBackgroundMusicPlaying() = 0;
    virtual float getBackgroundMusicVolume() = 0;
    virtual void setBackgroundMusicVolume(float volume) = 0;
    virtual float getEffectsVolume() = 0;
    virtual void setEffectsVolume(float volume) = 0;
    // Returns an id > 0, or 0 when the file cannot be played.
    virtual unsigned playEffect(const std::string& file, bool loop) = 0;
    virtual void pauseEffect(unsigned id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeEffect(unsigned id) = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopEffect(unsigned id) = 0;
    virtual void stopAllEffects() = 0;
    virtual void preloadEffect(const std::string& file) = 0;
    virtual void unloadEffect(const std::string& file) = 0;
};

// The engine in use (a silent one until a host installs another).
AudioEngine& audio();
void setAudioEngine(AudioEngine* engine);  // not owned; nullptr = silent
bool hasAudioEngine();  // one was set (not the silent one)

float clampVolume(float v);

// One recorded call: the operation's name, its arguments as text/number/bool
// values, and the effect id it returned (0 when none).
struct AudioCall {
    std::string call;
    struct Arg {
        enum Kind { Text, Number, Bool } kind;
        std::string text;
        double number = 0;
        bool flag = false;
    };
    std::vector<Arg> args;
    unsigned id = 0;
};

// Keeps state like a real engine (volumes, playing flags, ids) and records
// every call. Can forward every call to another engine (the desktop host
// records and plays at once).
class RecordingAudioEngine : public AudioEngine {
public:
    explicit RecordingAudioEngine(AudioEngine* forwardTo = nullptr) : forward_(forwardTo) {}
    std::vector<AudioCall> takeCalls();
    const std::vector<AudioCall>& calls() const { return calls_; }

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

    // State, for tests.
    std::string musicFile;
    bool musicLoaded = false, musicPlaying = false, musicPaused = false, musicLoop = false;
    float musicVolume = 1.0f, effectsVolume = 1.0f;
    unsigned nextId = 1;
    std::vector<unsigned> playingEffects;

private:
    void record(AudioCall call);
    AudioEngine* forward_;
    std::vector<AudioCall> calls_;
};

}  // namespace engine
