package org.brambleton.hidden;

import hiddentest.Recorder;

/** Stand-in for the analytics class. */
public class Analytics {
    public static void setTrackerWithTrackingId(String id) { Recorder.record("Analytics.setTrackerWithTrackingId(" + id + ")"); }
    public static void sendScreen(String name) { Recorder.record("Analytics.sendScreen(" + name + ")"); }
    public static void sendEvent(String category, String action, String label, int value) {
        Recorder.record("Analytics.sendEvent(" + category + ", " + action + ", " + label + ", " + value + ")");
    }
    public static void setCustomDimension(int index, String value) {
        Recorder.record("Analytics.setCustomDimension(" + index + ", " + value + ")");
    }
    public static void setTrackUncaughtExceptions(boolean on) { Recorder.record("Analytics.setTrackUncaughtExceptions(" + on + ")"); }
    public static void setDispatchInterval(int seconds) { Recorder.record("Analytics.setDispatchInterval(" + seconds + ")"); }
}
