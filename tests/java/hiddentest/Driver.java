package hiddentest;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import org.brambleton.hidden.AndroidJNI;
import org.lumo.engine.EngineRenderer;

/**
 * Loads libgame.so into this JVM as the app's Java shell does and checks the
 * JNI contract: start-up, every bridge operation, the callbacks (also from a
 * second thread). Mode "full" runs with every Java stand-in on the class path;
 * mode "missing" runs without the app's classes and with methods taken out.
 *
 * Usage: Driver full|missing LIBGAME LIBPROBE
 */
public final class Driver {
    private static int checks = 0;
    private static final List<String> failures = new ArrayList<>();
    private static final EngineRenderer renderer = new EngineRenderer();

    private static void check(boolean ok, String what) {
        ++checks;
        if (!ok) {
            failures.add(what);
            System.out.println("FAILED: " + what);
        }
    }

    private static void expectCalls(String what, String... expected) {
        List<String> got = Recorder.take();
        check(got.equals(Arrays.asList(expected)), what + ": expected " + Arrays.asList(expected) + ", got " + got);
    }

    private static void frame() {
        renderer.nativeRender();
    }

    /** Runs a bridge operation; no Java exception may come back from it. */
    private static void operation(String name) {
        try {
            check(Probe.call(name), "operation " + name + " exists");
        } catch (Throwable t) {
            check(false, "operation " + name + " left an exception: " + t);
        }
    }

    // Surface pixels for a window point (480 x 320, origin bottom left) on a 1280 x 800 surface.
    private static float sx(float x) { return x * 1280f / 480f; }
    private static float sy(float y) { return (320f - y) * 800f / 320f; }

    private static void tap(float x, float y) {
        renderer.nativeTouchesBegin(0, sx(x), sy(y));
        frame();
        renderer.nativeTouchesEnd(0, sx(x), sy(y));
        frame();
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 3) {
            System.out.println("usage: Driver full|missing LIBGAME LIBPROBE");
            System.exit(2);
        }
        final boolean full = args[0].equals("full");
        System.load(args[1]);
        System.load(args[2]);
        Probe.startCapture();

        // Start-up: the GL thread (this one) initialises the renderer.
        EngineRenderer.nativeInit(1280, 800);
        frame();
        check(Probe.applicationsCreated() == 1, "one application object after nativeInit");
        check(Probe.sceneName().equals("SplashActivity"), "splash runs first, got " + Probe.sceneName());
        String trackingId = System.getenv("HIDDEN_OBJECTS_TRACKING_ID");
        if (trackingId == null) trackingId = "UA-00000000-0";
        if (full) {
            expectCalls("launch", "Analytics.setTrackerWithTrackingId(" + trackingId + ")", "AppActivity.hideMore()");
        } else {
            expectCalls("launch without the app's classes");
            check(Probe.countLog("Failed to find static method of setTrackerWithTrackingId") == 1,
                  "analytics failure line at launch");
        }

        // Every operation of the bridge and the analytics wrapper.
        String[][] ops = {
            {"showMore", "AppActivity.showMore()"},
            {"hideMore", "AppActivity.hideMore()"},
            {"popupTrue", "AppActivity.mainScreenTrue()"},
            {"popupFalse", "AppActivity.mainScreenFalse()"},
            {"fullScreenAd", "EngineActivity.showInterstitialAd()"},
            {"share", "AndroidJNI.SaveImageAndroidJNI(Image_Save.png)"},
            {"showBanner", "AppActivity.getAd()", "AppActivity#adshow()"},
            {"hideBanner", "AppActivity.getAd()", "AppActivity#adhide()"},
            {"multiOn", "EngineSurfaceView.multitouchon()"},
            {"multiOff", "EngineSurfaceView.multitouchoff()"},
            {"language7", "AppActivity.call_multilang(7)"},
            {"adColony", "AdActivity.showAdColonyVideoAd()"},
            {"gaTracker", "Analytics.setTrackerWithTrackingId(UA-1)"},
            {"gaScreen", "Analytics.sendScreen(Brambleton_MainScreenScene)"},
            {"gaEvent", "Analytics.sendEvent(cat, act, lab, 42)"},
            {"gaDimension", "Analytics.setCustomDimension(2, tablet)"},
            {"gaUncaught", "Analytics.setTrackUncaughtExceptions(true)"},
            {"gaInterval", "Analytics.setDispatchInterval(30)"},
        };
        for (String[] op : ops) {
            operation(op[0]);
            if (full) {
                expectCalls(op[0], Arrays.copyOfRange(op, 1, op.length));
            } else if (op[0].equals("fullScreenAd")) {
                // The engine activity of this run has only this method.
                expectCalls(op[0], op[1]);
            } else {
                expectCalls(op[0] + " without its Java method");
            }
        }
        if (!full) {
            String[] failed = {"setTrackerWithTrackingId", "sendScreen", "sendEvent", "setCustomDimension",
                               "setTrackUncaughtExceptions", "setDispatchInterval"};
            for (String m : failed) {
                int expected = m.equals("setTrackerWithTrackingId") ? 2 : 1;
                check(Probe.countLog("Failed to find static method of " + m) == expected, "failure line for " + m);
            }
            check(Probe.countLog("called") == 1, "sendScreen logs called first");
        }

        // The splash screen's own Java calls: a touch outside the button, the back key.
        tap(20, 300);
        expectCalls("touch outside the play button", full ? new String[] {"EngineActivity.openMoreApps()"} : new String[0]);
        renderer.nativeOnBackKey();
        frame();
        expectCalls("back key", full ? new String[] {"AppActivity.getInstance()"} : new String[0]);
        check(Probe.sceneName().equals("SplashActivity"), "splash stays");

        // Callbacks on the engine thread.
        Object[][] scales = {
            {"85", 85f}, {"abc", 0f}, {null, 0f}, {" -12x", -12f}, {"99999999999", 2147483647f},
            {"\uFF18\uFF15", 0f}, {"\uD800" + "12", 0f}, {"90", 90f},
        };
        for (Object[] c : scales) {
            AndroidJNI.ScaleMyView((String) c[0]);
            check(Probe.scalePixels() == (Float) c[1], "ScaleMyView(" + c[0] + ") gives " + c[1] + ", got " + Probe.scalePixels());
            frame();
        }
        check(Probe.countLog("85 View Scale") == 1, "ScaleMyView logs its number");
        check(Probe.countLog("2147483647 View Scale") == 1, "a too large number is clamped");
        AndroidJNI.isAdColonyAdAvailable();
        check(Probe.adAvailable(), "ad available after isAdColonyAdAvailable");
        check(Probe.messageBoxes().equals("AdColony ad Available|AdColony ad Available"), "message box for an available ad");
        AndroidJNI.AdColonyVideoShown();
        check(!Probe.adAvailable(), "no ad after AdColonyVideoShown");
        check(Probe.messageBoxes().equals("AdColony Video Compelte|AdColony Video Compelte"), "message box after a video");
        AndroidJNI.saveShareCallback();
        check(Probe.countLog("Sharing Done") == 1, "saveShareCallback logs");
        // Without the engine's helper class the dialogs are skipped.
        if (full) {
            expectCalls("the ad callbacks' message boxes are Java dialogs",
                        "EngineHelper.showDialog(AdColony ad Available, AdColony ad Available)",
                        "EngineHelper.showDialog(AdColony Video Compelte, AdColony Video Compelte)");
        } else {
            expectCalls("no dialog without EngineHelper");
        }

        // The same callbacks from a second Java thread reach the engine thread at the next frame.
        Thread javaThread = new Thread(() -> {
            AndroidJNI.ScaleMyView("70");
            AndroidJNI.isAdColonyAdAvailable();
            AndroidJNI.saveShareCallback();
        }, "java-callbacks");
        javaThread.start();
        javaThread.join();
        check(Probe.scalePixels() == 90f, "nothing changes on the other thread");
        check(!Probe.adAvailable(), "stored flag untouched until the engine thread runs");
        check(Probe.countLog("Sharing Done") == 1, "share line not yet logged");
        frame();
        check(Probe.scalePixels() == 70f, "ScaleMyView from another thread applied at the next frame");
        check(Probe.adAvailable(), "isAdColonyAdAvailable from another thread applied");
        check(Probe.messageBoxes().equals("AdColony ad Available|AdColony ad Available"), "its message box");
        check(Probe.countLog("Sharing Done") == 2, "saveShareCallback from another thread");
        if (full) {
            expectCalls("the other thread's ad callback shows its dialog from the engine thread",
                        "EngineHelper.showDialog(AdColony ad Available, AdColony ad Available)");
        } else {
            expectCalls("no dialog without EngineHelper");
        }

        // Pause and resume store and reload the score.
        Probe.setScore(130);
        renderer.nativeOnPause();
        check(Probe.storedScore() == 130, "pause stores the score");
        Probe.setScore(5);
        renderer.nativeOnResume();
        check(Probe.score() == 130, "resume reloads the score");

        // A re-created surface: no second application, no second launch.
        EngineRenderer.nativeInit(800, 480);
        frame();
        check(Probe.applicationsCreated() == 1, "still one application object");
        check(Probe.sceneName().equals("SplashActivity"), "the screen stays after re-initialisation");
        expectCalls("second nativeInit calls nothing in Java");

        System.out.println("java host (" + args[0] + "): " + checks + " checks, " + failures.size() + " failed");
        System.exit(failures.isEmpty() ? 0 : 1);
    }
}
