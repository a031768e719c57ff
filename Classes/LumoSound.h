// Audio calls of the Lumo kit: each goes straight to the engine's audio engine.
// Volumes are 0.0..1.0. Whether sound is on is the screens' policy, not this.
#pragma once

class LumoSound {
public:
    static void applyPreloadMusic(const char* file);
    static void playMusic(const char* file, bool loop);
    static void playMusic(const char* file);  // plays once
    static void stopMusic(bool releaseData);
    static void stopMusic();  // keeps the music data
    static void pauseMusic();
    static void resumeMusic();
    static void rewindMusic();
    static bool checkPlayMusic();     // music will play
    static bool checkMusicPlaying();  // music is playing
    static float fetchMusicVolume();
    static void applyMusicVolume(float volume);
    static float fetchEffectsVolume();
    static void applyEffectsVolume(float volume);
    // The effect id (0 when the file cannot be played).
    static unsigned playEffect(const char* file, bool loop);
    static unsigned playEffect(const char* file);  // does not loop
    static void pauseEffect(unsigned id);
    static void resumeEffect(unsigned id);
    static void stopEffect(unsigned id);
    static void pauseAllEffects();
    static void resumeAllEffects();
    static void stopAllEffects();
    static void preloadEffect(const char* file);
    static void unloadEffect(const char* file);
};
