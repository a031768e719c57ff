package org.brambleton.hidden;

import hiddentest.Recorder;

/** Stand-in for the app's activity: promotion, banners, language, back key. */
public class AppActivity {
    private static final AppActivity instance = new AppActivity();

    public static AppActivity showMore() { Recorder.record("AppActivity.showMore()"); return instance; }
    public static AppActivity hideMore() { Recorder.record("AppActivity.hideMore()"); return instance; }
    public static AppActivity mainScreenTrue() { Recorder.record("AppActivity.mainScreenTrue()"); return instance; }
    public static AppActivity mainScreenFalse() { Recorder.record("AppActivity.mainScreenFalse()"); return instance; }
    public static AppActivity getAd() { Recorder.record("AppActivity.getAd()"); return instance; }
    public static AppActivity getInstance() { Recorder.record("AppActivity.getInstance()"); return instance; }
    public static void call_multilang(String language) { Recorder.record("AppActivity.call_multilang(" + language + ")"); }

    public void adshow() { Recorder.record("AppActivity#adshow" + (this == instance ? "()" : "(other instance)")); }
    public void adhide() { Recorder.record("AppActivity#adhide" + (this == instance ? "()" : "(other instance)")); }
}
