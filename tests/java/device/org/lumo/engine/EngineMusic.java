package org.lumo.engine;

import hiddentest.AssetFd;
import hiddentest.Recorder;

/** Stand-in for the engine's Java music player: records every call. */
public class EngineMusic {
    private static boolean playing = false;
    private static float volume = 1f;

    public static void preloadBackgroundMusic(String path) {
        AssetFd.openFd(path);
        Recorder.record("EngineMusic.preload(" + path + ")");
    }
    /** Run inside playBackgroundMusic when set: a player that calls the natives back. */
    public static volatile Runnable onPlay = null;

    public static void playBackgroundMusic(String path, boolean loop) {
        AssetFd.openFd(path);
        playing = true;
        Recorder.record("EngineMusic.play(" + path + ", " + loop + ")");
        Runnable r = onPlay;
        if (r != null) r.run();
    }
    public static void stopBackgroundMusic() { playing = false; Recorder.record("EngineMusic.stop()"); }
    public static void pauseBackgroundMusic() { Recorder.record("EngineMusic.pause()"); }
    public static void resumeBackgroundMusic() { Recorder.record("EngineMusic.resume()"); }
    public static void rewindBackgroundMusic() { Recorder.record("EngineMusic.rewind()"); }
    public static boolean isBackgroundMusicPlaying() { return playing; }
    public static float getBackgroundVolume() { return volume; }
    public static void setBackgroundVolume(float v) { volume = v; Recorder.record("EngineMusic.volume(" + v + ")"); }
}
