package hiddentest;

/** A GL ES 2.0 context of the test's own (tests/java/gl/EglHelper.cpp). */
public final class Egl {
    private Egl() {}

    /** A new context and pbuffer of w x h pixels, current on this thread. */
    public static native boolean makeCurrent(int w, int h);

    /** Destroys the context and its surface (every GL object in it dies). */
    public static native void destroy();

    /** The current context's identity, 0 for none. */
    public static native long currentContext();

    /** The GL errors pending in the current context; empty for none. */
    public static native int[] glErrors();

    /** Framebuffer 0 as RGBA bytes, rows top to bottom. */
    public static native byte[] readPixels();
}
