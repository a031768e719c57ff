package org.lumo.engine;

import hiddentest.Recorder;

/** Stand-in for the engine's Java helper (message boxes). */
public class EngineHelper {
    public static native void nativeSetWritablePath(String dir);
    public static native void nativeSetApkPath(String path);
    public static native void nativeOnLowMemory();
    public static native void nativeRecordSession(boolean on);

    public static void showDialog(String title, String message) { Recorder.record("EngineHelper.showDialog(" + title + ", " + message + ")"); }
}
