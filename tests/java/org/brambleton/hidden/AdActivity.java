package org.brambleton.hidden;

import hiddentest.Recorder;

/** Stand-in for the app's advertising activity. */
public class AdActivity {
    public static void showAdColonyVideoAd() { Recorder.record("AdActivity.showAdColonyVideoAd()"); }
}
