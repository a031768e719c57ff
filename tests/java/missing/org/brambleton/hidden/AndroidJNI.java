package org.brambleton.hidden;

/** A bridge class without the share sheet: only the native callbacks. */
public class AndroidJNI {
    public static native void isAdColonyAdAvailable();
    public static native void AdColonyVideoShown();
    public static native void saveShareCallback();
    public static native void ScaleMyView(String percent);
}
