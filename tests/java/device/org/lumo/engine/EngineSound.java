package org.lumo.engine;

import hiddentest.AssetFd;
import hiddentest.Recorder;

/** Stand-in for the engine's Java effects player: records every call; ids start at 7001. */
public class EngineSound {
    private static int nextId = 7001;
    private static float volume = 1f;

    public static void preloadEffect(String path) {
        AssetFd.openFd(path);
        Recorder.record("EngineSound.preload(" + path + ")");
    }
    public static int playEffect(String path, boolean loop) {
        AssetFd.openFd(path);
        int id = nextId++;
        Recorder.record("EngineSound.play(" + path + ", " + loop + ") = " + id);
        return id;
    }
    public static void stopEffect(int id) { Recorder.record("EngineSound.stop(" + id + ")"); }
    public static void pauseEffect(int id) { Recorder.record("EngineSound.pause(" + id + ")"); }
    public static void resumeEffect(int id) { Recorder.record("EngineSound.resume(" + id + ")"); }
    public static void pauseAllEffects() { Recorder.record("EngineSound.pauseAll()"); }
    public static void resumeAllEffects() { Recorder.record("EngineSound.resumeAll()"); }
    public static void stopAllEffects() { Recorder.record("EngineSound.stopAll()"); }
    public static float getEffectsVolume() { return volume; }
    public static void setEffectsVolume(float v) { volume = v; Recorder.record("EngineSound.volume(" + v + ")"); }
    public static void unloadEffect(String path) { Recorder.record("EngineSound.unload(" + path + ")"); }
}
