package org.lumo.engine;

import hiddentest.AssetFd;
import hiddentest.Recorder;

/** Stand-in for the engine's Java effects player: records every call; ids start at 7001. Its methods take the
 * class's monitor, as a player guarding its pool would. */
public class EngineSound {
    private static int nextId = 7001;
    private static float volume = 1f;

    public static synchronized void preloadEffect(String path) {
        AssetFd.openFd(path);
        Recorder.record("EngineSound.preload(" + path + ")");
    }
    public static synchronized int playEffect(String path, boolean loop) {
        AssetFd.openFd(path);
        int id = nextId++;
        Recorder.record("EngineSound.play(" + path + ", " + loop + ") = " + id);
        return id;
    }
    public static synchronized void stopEffect(int id) { Recorder.record("EngineSound.stop(" + id + ")"); }
    public static synchronized void pauseEffect(int id) { Recorder.record("EngineSound.pause(" + id + ")"); }
    public static synchronized void resumeEffect(int id) { Recorder.record("EngineSound.resume(" + id + ")"); }
    public static synchronized void pauseAllEffects() { Recorder.record("EngineSound.pauseAll()"); }
    public static synchronized void resumeAllEffects() { Recorder.record("EngineSound.resumeAll()"); }
    public static synchronized void stopAllEffects() { Recorder.record("EngineSound.stopAll()"); }
    public static synchronized float getEffectsVolume() { return volume; }
    public static synchronized void setEffectsVolume(float v) { volume = v; Recorder.record("EngineSound.volume(" + v + ")"); }
    public static synchronized void unloadEffect(String path) { Recorder.record("EngineSound.unload(" + path + ")"); }
}
