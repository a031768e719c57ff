/*
 * Passes music and effect requests on to the engine's audio object and keeps no state of its own.
 * File names go through text, together with the name of the calling method, before the engine sees
 * them. The shorter overloads fill in a default and call the longer one, so a change there reaches
 * both. playEffect returns the id by which a caller later pauses, resumes or stops that effect, so
 * callers that need this have to keep it.
 */
#include "LumoSound.h"

#include "LumoKitUtil.h"
#include "engine/audio/Audio.h"

using engine::audio;
using lumo_detail::text;

void LumoSound::applyPreloadMusic(const char* file) { audio().preloadBackgroundMusic(text(file, "LumoSound::applyPreloadMusic")); }
void LumoSound::playMusic(const char* file, bool loop) { audio().playBackgroundMusic(text(file, "LumoSound::playMusic"), loop); }
void LumoSound::playMusic(const char* file) { playMusic(file, false); }
void LumoSound::stopMusic(bool releaseData) { audio().stopBackgroundMusic(releaseData); }
void LumoSound::stopMusic() { stopMusic(false); }
void LumoSound::pauseMusic() { audio().pauseBackgroundMusic(); }
void LumoSound::resumeMusic() { audio().resumeBackgroundMusic(); }
void LumoSound::rewindMusic() { audio().rewindBackgroundMusic(); }
bool LumoSound::checkPlayMusic() { return audio().willPlayBackgroundMusic(); }
bool LumoSound::checkMusicPlaying() { return audio().isBackgroundMusicPlaying(); }
float LumoSound::fetchMusicVolume() { return audio().getBackgroundMusicVolume(); }
// The volume is handed on unchanged; keeping it in range is left to the caller or the engine.
void LumoSound::applyMusicVolume(float volume) { audio().setBackgroundMusicVolume(volume); }
float LumoSound::fetchEffectsVolume() { return audio().getEffectsVolume(); }
void LumoSound::applyEffectsVolume(float volume) { audio().setEffectsVolume(volume); }
unsigned LumoSound::playEffect(const char* file, bool loop) { return audio().playEffect(text(file, "LumoSound::playEffect"), loop); }
// The id comes straight from the other overload, so it works with the calls below in the same way.
unsigned LumoSound::playEffect(const char* file) { return playEffect(file, false); }
void LumoSound::pauseEffect(unsigned id) { audio().pauseEffect(id); }
void LumoSound::resumeEffect(unsigned id) { audio().resumeEffect(id); }
void LumoSound::stopEffect(unsigned id) { audio().stopEffect(id); }
void LumoSound::pauseAllEffects() { audio().pauseAllEffects(); }
void LumoSound::resumeAllEffects() { audio().resumeAllEffects(); }
void LumoSound::stopAllEffects() { audio().stopAllEffects(); }
void LumoSound::preloadEffect(const char* file) { audio().preloadEffect(text(file, "LumoSound::preloadEffect")); }
void LumoSound::unloadEffect(const char* file) { audio().unloadEffect(text(file, "LumoSound::unloadEffect")); }
