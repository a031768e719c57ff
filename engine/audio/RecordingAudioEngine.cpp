// The recording audio engine: keeps an engine's state and a list of calls.
#include <algorithm>

#include "engine/audio/Audio.h"

namespace engine {

namespace {
// Turns audio calls into a log that can be inspected, while tracking the state an engine would
// have after them. A playback call is logged, applied to the public state fields and then passed
// to the forward engine when there is one. Volume getters and the is-playing query answer from the
// tracked state alone, so their results follow from the calls made here. The log grows in call
// order until takeCalls empties it.
AudioCall::Arg text(const std::string& s) { return AudioCall::Arg{AudioCall::Arg::Text, s, 0, false}; }
AudioCall::Arg number(double v) { return AudioCall::Arg{AudioCall::Arg::Number, {}, v, false}; }
AudioCall::Arg flag(bool b) { return AudioCall::Arg{AudioCall::Arg::Bool, {}, 0, b}; }
AudioCall call(const char* name, std::vector<AudioCall::Arg> args = {}, unsigned id = 0) {
    return AudioCall{name, std::move(args), id};
}
}  // namespace

void RecordingAudioEngine::record(AudioCall c) { calls_.push_back(std::move(c)); }

// Swapping with an empty vector moves the log out without copying it, so a second call straight
// after returns an empty list. Playback state and nextId carry on unchanged.
std::vector<AudioCall> RecordingAudioEngine::takeCalls() {
    std::vector<AudioCall> out;
    out.swap(calls_);
    return out;
}

void RecordingAudioEngine::preloadBackgroundMusic(const std::string& file) {
    record(call("preloadBackgroundMusic", {text(file)}));
    musicFile = file;
    musicLoaded = !file.empty();
    if (forward_) forward_->preloadBackgroundMusic(file);
}

void RecordingAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    record(call("playBackgroundMusic", {text(file), flag(loop)}));
    musicFile = file;
    musicLoaded = !file.empty();
    // An empty name loads nothing, so it also ends the playing state of an earlier track.
    musicPlaying = musicLoaded;
    musicPaused = false;
    musicLoop = loop;
    if (forward_) forward_->playBackgroundMusic(file, loop);
}

void RecordingAudioEngine::stopBackgroundMusic(bool releaseData) {
    record(call("stopBackgroundMusic", {flag(releaseData)}));
    musicPlaying = false;
    musicPaused = false;
    // Without releaseData the track stays loaded, and a later rewind marks it as playing again;
    // with it, rewind changes no state.
    if (releaseData) {
        musicLoaded = false;
        musicFile.clear();
    }
    if (forward_) forward_->stopBackgroundMusic(releaseData);
}

void RecordingAudioEngine::pauseBackgroundMusic() {
    record(call("pauseBackgroundMusic"));
    // Only playing music becomes paused. Pausing stopped music leaves musicPaused false, so a
    // later resume does not start it.
    if (musicPlaying) {
        musicPlaying = false;
        musicPaused = true;
    }
    if (forward_) forward_->pauseBackgroundMusic();
}

void RecordingAudioEngine::resumeBackgroundMusic() {
    record(call("resumeBackgroundMusic"));
    if (musicPaused) {
        musicPaused = false;
        musicPlaying = true;
    }
    if (forward_) forward_->resumeBackgroundMusic();
}

void RecordingAudioEngine::rewindBackgroundMusic() {
    record(call("rewindBackgroundMusic"));
    // Rewinding loaded music starts it again from the beginning.
    if (musicLoaded) {
        musicPlaying = true;
        musicPaused = false;
    }
    if (forward_) forward_->rewindBackgroundMusic();
}

bool RecordingAudioEngine::willPlayBackgroundMusic() {
    record(call("willPlayBackgroundMusic"));
    // The answer is the forward engine's own, unlike isBackgroundMusicPlaying, which reads the
    // tracked flag.
    if (forward_) return forward_->willPlayBackgroundMusic();
    return false;
}

bool RecordingAudioEngine::isBackgroundMusicPlaying() {
    record(call("isBackgroundMusicPlaying"));
    return musicPlaying;
}

float RecordingAudioEngine::getBackgroundMusicVolume() {
    record(call("getBackgroundMusicVolume"));
    return musicVolume;
}

void RecordingAudioEngine::setBackgroundMusicVolume(float volume) {
    // The call keeps the value asked for; the state keeps what an engine would.
    record(call("setBackgroundMusicVolume", {number(volume)}));
    // A request for 1.5 is logged and forwarded as 1.5, while musicVolume becomes 1.
    musicVolume = clampVolume(volume);
    if (forward_) forward_->setBackgroundMusicVolume(volume);
}

float RecordingAudioEngine::getEffectsVolume() {
    record(call("getEffectsVolume"));
    return effectsVolume;
}

void RecordingAudioEngine::setEffectsVolume(float volume) {
    record(call("setEffectsVolume", {number(volume)}));
    effectsVolume = clampVolume(volume);
    if (forward_) forward_->setEffectsVolume(volume);
}

unsigned RecordingAudioEngine::playEffect(const std::string& file, bool loop) {
    unsigned id = 0;
    if (forward_) {
        // Later calls name the effect to the engine that plays it: use its ids.
        id = forward_->playEffect(file, loop);
    } else if (!file.empty()) {
        id = nextId++;
        // Unsigned ids wrap to 0 after the largest value, and 0 means the effect did not play, so
        // numbering restarts at 1.
        if (nextId == 0) nextId = 1;
    }
    // An id stays in this list until stopEffect or stopAllEffects removes it; pausing does not
    // take it out.
    if (id != 0) playingEffects.push_back(id);
    // Logged last, unlike the other calls, because the entry carries the id, which is known only
    // now.
    record(call("playEffect", {text(file), flag(loop)}, id));
    return id;
}

void RecordingAudioEngine::pauseEffect(unsigned id) {
    // The id is stored twice: as the argument and in the entry's id field, so the entry can be
    // matched to its playEffect entry.
    record(call("pauseEffect", {number(id)}, id));
    if (forward_) forward_->pauseEffect(id);
}

void RecordingAudioEngine::pauseAllEffects() {
    record(call("pauseAllEffects"));
    if (forward_) forward_->pauseAllEffects();
}

void RecordingAudioEngine::resumeEffect(unsigned id) {
    record(call("resumeEffect", {number(id)}, id));
    if (forward_) forward_->resumeEffect(id);
}

void RecordingAudioEngine::resumeAllEffects() {
    record(call("resumeAllEffects"));
    if (forward_) forward_->resumeAllEffects();
}

void RecordingAudioEngine::stopEffect(unsigned id) {
    record(call("stopEffect", {number(id)}, id));
    // Erases every entry equal to id; an unknown id or 0 changes nothing here, but the call is
    // still logged and forwarded.
    std::erase(playingEffects, id);
    if (forward_) forward_->stopEffect(id);
}

void RecordingAudioEngine::stopAllEffects() {
    record(call("stopAllEffects"));
    playingEffects.clear();
    if (forward_) forward_->stopAllEffects();
}

void RecordingAudioEngine::preloadEffect(const std::string& file) {
    record(call("preloadEffect", {text(file)}));
    if (forward_) forward_->preloadEffect(file);
}

void RecordingAudioEngine::unloadEffect(const std::string& file) {
    record(call("unloadEffect", {text(file)}));
    if (forward_) forward_->unloadEffect(file);
}

}  // namespace engine
