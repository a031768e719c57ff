package org.lumo.engine;

/** The engine's Java renderer: what a GL thread calls into the library. */
public class EngineRenderer {
    public static native void nativeInit(int width, int height);

    public native void nativeRender();
    /** After nativeRender: seconds until the next frame is needed (0 = at once; negative = after input). */
    public native float nativeNextFrameIn();
    public native void nativeTouchesBegin(int id, float x, float y);
    public native void nativeTouchesMove(int id, float x, float y);
    public native void nativeTouchesEnd(int id, float x, float y);
    public native void nativeTouchesCancel(int id, float x, float y);
    public native void nativeOnBackKey();
    public native void nativeOnPause();
    public native void nativeOnResume();
}
