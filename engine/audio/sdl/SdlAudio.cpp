// SDL_mixer audio engine.
#include "engine/audio/sdl/SdlAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>

#include "engine/base/FileUtils.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

// Plays one music stream and up to 32 effects at a time through SDL_mixer. The constructor opens
// the device and open_ then gates the mixer calls, while volumes are kept either way so that they
// read back. Music and effects both take their bytes from readSound; loadMusic holds a single
// track with its bytes, and loadEffect caches decoded sounds by file name. playEffect writes an id
// into the slot of the channel it got, and the single-effect calls turn that id back into a
// channel through channelOf.
constexpr const char* kTag = "audio";
constexpr int kChannels = 32;

// SDL_mixer counts volume in whole steps from 0 to 128: 0.5 becomes 64, and 0.3 becomes 38.4,
// rounded to 38.
int toMixVolume(float v) { return int(std::lround(clampVolume(v) * MIX_MAX_VOLUME)); }

// The asset's bytes through the one asset reader (a directory or the package).
bool readSound(const std::string& file, std::vector<uint8_t>& bytes) {
    if (FileUtils::readAsset(file, bytes) && !bytes.empty()) return true;
    Log::write(kBadInputSeverity, kTag, "missing file: %s", file.c_str());
    return false;
}

}  // namespace

// Owns one decoded effect. An entry whose chunk is null stands for a file that failed to load.
struct SdlAudioEngine::Chunk {
    Mix_Chunk* chunk = nullptr;
    ~Chunk() {
        if (chunk) Mix_FreeChunk(chunk);  // halts the channels that play it
    }
};

SdlAudioEngine::SdlAudioEngine() {
    if (!SDL_WasInit(SDL_INIT_AUDIO)) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            Log::write(LogPriority::Warn, kTag, "no sound: %s", SDL_GetError());
            return;
        }
        startedAudio_ = true;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        Log::write(LogPriority::Warn, kTag, "no sound: %s", Mix_GetError());
        return;
    }
    open_ = true;
    Mix_AllocateChannels(kChannels);
    channelIds_.assign(kChannels, 0);
    Mix_VolumeMusic(toMixVolume(musicVolume_));
    Mix_Volume(-1, toMixVolume(effectsVolume_));
}

SdlAudioEngine::~SdlAudioEngine() {
    if (open_) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
        // Music and chunks are freed while the mixer is still open, since their free functions
        // belong to it.
        releaseMusic();
        effects_.clear();
        Mix_CloseAudio();
        Mix_Quit();
    }
    if (startedAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// ------------------------------------------------------------------ music

bool SdlAudioEngine::loadMusic(const std::string& file) {
    if (!open_) return false;
    if (music_ && musicFile_ == file) return true;
    std::vector<uint8_t> bytes;
    if (!readSound(file, bytes)) return false;
    // Music streams from its bytes while it plays: they are kept with it.
    Mix_Music* m = Mix_LoadMUS_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    if (!m) {
        Log::write(LogPriority::Error, kTag, "cannot play %s: %s", file.c_str(), Mix_GetError());
        return false;
    }
    // The old track goes only once the new one has loaded, so a missing or unreadable file leaves
    // it playing.
    Mix_HaltMusic();
    releaseMusic();
    music_ = m;
    // Moving the vector hands over its buffer without copying, so the address the stream reads
    // from stays valid.
    musicBytes_ = std::move(bytes);
    musicFile_ = file;
    return true;
}

void SdlAudioEngine::releaseMusic() {
    // Freed before its bytes, which it may still read from.
    if (music_) Mix_FreeMusic(static_cast<Mix_Music*>(music_));
    music_ = nullptr;
    musicBytes_.clear();
    musicBytes_.shrink_to_fit();
    musicFile_.clear();
}

void SdlAudioEngine::preloadBackgroundMusic(const std::string& file) { loadMusic(file); }

void SdlAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    if (!loadMusic(file)) return;
    // loops: -1 forever, 0 once.
    if (Mix_PlayMusic(static_cast<Mix_Music*>(music_), loop ? -1 : 0) != 0)
        Log::write(LogPriority::Error, kTag, "cannot play %s: %s", file.c_str(), Mix_GetError());
}

void SdlAudioEngine::stopBackgroundMusic(bool releaseData) {
    if (!open_) return;
    Mix_HaltMusic();
    if (releaseData) releaseMusic();
}

void SdlAudioEngine::pauseBackgroundMusic() {
    if (open_) Mix_PauseMusic();
}

void SdlAudioEngine::resumeBackgroundMusic() {
    if (open_) Mix_ResumeMusic();
}

void SdlAudioEngine::rewindBackgroundMusic() {
    if (open_ && music_ && Mix_PlayingMusic()) Mix_RewindMusic();
}

// True as soon as a track is loaded, and still true after a stop that kept the data.
bool SdlAudioEngine::willPlayBackgroundMusic() { return music_ != nullptr; }

// Mix_PlayingMusic also counts paused music, hence the second check.
bool SdlAudioEngine::isBackgroundMusicPlaying() { return open_ && Mix_PlayingMusic() && !Mix_PausedMusic(); }

float SdlAudioEngine::getBackgroundMusicVolume() { return musicVolume_; }

void SdlAudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    if (open_) Mix_VolumeMusic(toMixVolume(musicVolume_));
}

// ------------------------------------------------------------------ effects

float SdlAudioEngine::getEffectsVolume() { return effectsVolume_; }

void SdlAudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    if (open_) Mix_Volume(-1, toMixVolume(effectsVolume_));
}

SdlAudioEngine::Chunk* SdlAudioEngine::loadEffect(const std::string& file) {
    if (!open_) return nullptr;
    auto it = effects_.find(file);
    // A remembered failure gives nullptr without another read; unloadEffect drops the entry, so
    // the next call tries again.
    if (it != effects_.end()) return it->second->chunk ? it->second.get() : nullptr;
    auto c = std::make_unique<Chunk>();
    std::vector<uint8_t> bytes;
    if (readSound(file, bytes)) {
        // Decoded whole: the bytes may go afterwards.
        c->chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
        if (!c->chunk) Log::write(LogPriority::Error, kTag, "cannot play %s: %s", file.c_str(), Mix_GetError());
    }
    // A failed load is remembered too, so it logs once.
    Chunk* out = c->chunk ? c.get() : nullptr;
    effects_[file] = std::move(c);
    return out;
}

unsigned SdlAudioEngine::playEffect(const std::string& file, bool loop) {
    Chunk* c = loadEffect(file);
    if (!c) return 0;
    // Channel -1 asks for the first free one; with 32 effects sounding, a 33rd gets -1 and the
    // caller 0.
    int ch = Mix_PlayChannel(-1, c->chunk, loop ? -1 : 0);
    if (ch < 0 || ch >= int(channelIds_.size())) return 0;  // every channel busy
    Mix_Volume(ch, toMixVolume(effectsVolume_));
    unsigned id = nextId_++;
    // 0 means no effect, so the counter skips it when it wraps past the largest unsigned value.
    if (nextId_ == 0) nextId_ = 1;
    channelIds_[size_t(ch)] = id;
    return id;
}

int SdlAudioEngine::channelOf(unsigned id) const {
    if (!open_ || id == 0) return -1;
    // Slots are not cleared when an effect ends, so a match counts only while its channel is
    // active. Effect 5, finished on channel 2, still matches there but yields -1; once effect 9
    // takes that channel, 5 is not found at all. Paused channels count as active, which lets
    // resumeEffect find them.
    for (size_t ch = 0; ch < channelIds_.size(); ++ch)
        if (channelIds_[ch] == id) return Mix_Playing(int(ch)) ? int(ch) : -1;
    return -1;
}

void SdlAudioEngine::pauseEffect(unsigned id) {
    int ch = channelOf(id);
    if (ch >= 0) Mix_Pause(ch);
}

void SdlAudioEngine::pauseAllEffects() {
    if (open_) Mix_Pause(-1);
}

void SdlAudioEngine::resumeEffect(unsigned id) {
    int ch = channelOf(id);
    if (ch >= 0) Mix_Resume(ch);
}

void SdlAudioEngine::resumeAllEffects() {
    if (open_) Mix_Resume(-1);
}

void SdlAudioEngine::stopEffect(unsigned id) {
    int ch = channelOf(id);
    if (ch >= 0) Mix_HaltChannel(ch);
}

void SdlAudioEngine::stopAllEffects() {
    if (open_) Mix_HaltChannel(-1);
}

void SdlAudioEngine::preloadEffect(const std::string& file) { loadEffect(file); }

void SdlAudioEngine::unloadEffect(const std::string& file) { effects_.erase(file); }

}  // namespace engine
