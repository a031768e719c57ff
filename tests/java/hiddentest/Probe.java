package hiddentest;

/** Test-only natives (libbridgeprobe.so) that reach into the loaded game. */
final class Probe {
    private Probe() {}

    static native void startCapture();
    /** Runs a bridge operation by name; false for an unknown name. */
    static native boolean call(String operation);
    static native float scalePixels();
    static native boolean adAvailable();
    static native String messageBoxes();
    static native int countLog(String text);
    static native int applicationsCreated();
    static native String sceneName();
    static native int score();
    static native void setScore(int value);
    static native int storedScore();
}
