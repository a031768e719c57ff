package org.lumo.engine;

import hiddentest.Recorder;

/** The engine activity of an app that lacks the more-games page. */
public class EngineActivity {
    public static void showInterstitialAd() { Recorder.record("EngineActivity.showInterstitialAd()"); }
}
