package org.lumo.engine;

import hiddentest.Recorder;

/** Stand-in for the engine's activity base class. */
public class EngineActivity {
    public static void showInterstitialAd() { Recorder.record("EngineActivity.showInterstitialAd()"); }
    public static void openMoreApps() { Recorder.record("EngineActivity.openMoreApps()"); }
}
