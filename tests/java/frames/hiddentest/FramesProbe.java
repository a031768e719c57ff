package hiddentest;

/** Test-only natives (libframesprobe.so): the clock nativeRender reads. */
final class FramesProbe {
    private FramesProbe() {}

    /** nativeRender reads the clock setNanos sets from now on. */
    static native void useClock();
    static native void setNanos(long nanos);
}
