package hiddentest;

/** Test-only natives (libplayprobe.so): where to touch, and what the game shows. */
final class PlayProbe {
    private PlayProbe() {}

    /** Surface pixels {x, y} of a named target's centre, or null when it is not on screen. */
    static native float[] target(String name);
    /** Window points {x, y} (480 x 320, origin bottom left) of a named target's centre, or null. */
    static native float[] windowTarget(String name);
    static native String scene();
    static native boolean pauseOpen();
    static native int countdown();
    static native int stackDepth();
    /** {score_global, hint_global, level, startlevel}. */
    static native int[] globals();
    static native float scalePixels();
    static native void startCapture();
    /** nativeRender advances exactly 1/60 s a call from now on. */
    static native void fixedFrameStep();
    /** nativeRender reads the clock setClock sets (nanoseconds). */
    static native void injectClock();
    static native void setClock(long nanos);
    /** The running level's countdown label, "" outside a level. */
    static native String timerText();
    /** Seconds the scheduler advanced since injectClock. */
    static native double gameTime();
    static native int countLogContaining(String text);
    static native void clearLog();
    /** Calls of a kind (the native's name) the hand-over queue dropped, in the captured log. */
    static native long droppedCalls(String kind);
    /** Whether log lines also go to standard error (they always reach the capture). */
    static native void logToStderr(boolean on);
    static native int takeMessageBoxes();
    /** The random source made deterministic, as the headless host's `seed N`. */
    static native void seed(long seed);
    /** The class name of the renderer the game draws with. */
    static native String rendererName();
}
