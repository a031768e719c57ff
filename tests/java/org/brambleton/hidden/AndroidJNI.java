package org.brambleton.hidden;

import hiddentest.Recorder;

/** Stand-in for the Java bridge class: the share sheet and the native callbacks. */
public class AndroidJNI {
    public static void SaveImageAndroidJNI(String file) { Recorder.record("AndroidJNI.SaveImageAndroidJNI(" + file + ")"); }

    public static native void isAdColonyAdAvailable();
    public static native void AdColonyVideoShown();
    public static native void saveShareCallback();
    public static native void ScaleMyView(String percent);
}
