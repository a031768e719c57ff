package hiddentest;

import java.util.ArrayList;
import java.util.List;
import org.brambleton.hidden.AndroidJNI;
import org.lumo.engine.EngineRenderer;

/**
 * A whole level played from Java, as the app's GL thread drives the game:
 * frames, touches in surface pixels and the back key through the engine's
 * natives on EngineRenderer, from the splash screen through the main screen
 * and the level selection into level 1, with a pause closed by the back key,
 * every object found, the completed screen and back to the selection. Meanwhile
 * a second Java thread delivers 10,000 AndroidJNI callbacks; each must take
 * effect once, in order, on the GL thread.
 *
 * Usage: PlayDriver LIBGAME LIBPLAYPROBE
 */
public final class PlayDriver {
    private static final int CALLBACKS = 10000;
    private static final EngineRenderer renderer = new EngineRenderer();
    private static final List<String> failures = new ArrayList<>();
    private static int checks = 0;
    private static long frames = 0;

    private static void check(boolean ok, String what) {
        ++checks;
        if (!ok) {
            failures.add(what);
            System.out.println("FAILED: " + what);
        }
    }

    private static void frame() {
        renderer.nativeRender();
        ++frames;
    }

    private static void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    private static void tapPixels(float x, float y) {
        renderer.nativeTouchesBegin(0, x, y);
        frame();
        renderer.nativeTouchesEnd(0, x, y);
        frame();
    }

    /** Taps a target; false when it is not on screen. */
    private static boolean tap(String target) {
        float[] p = PlayProbe.target(target);
        if (p == null) return false;
        tapPixels(p[0], p[1]);
        return true;
    }

    /** Runs frames until the scene is the expected one (at most `seconds` of game time). */
    private static boolean waitFor(String scene, double seconds) {
        for (int i = 0; i < seconds * 60; ++i) {
            if (PlayProbe.scene().equals(scene)) return true;
            frame();
        }
        return PlayProbe.scene().equals(scene);
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 2) {
            System.out.println("usage: PlayDriver LIBGAME LIBPLAYPROBE");
            System.exit(2);
        }
        System.load(args[0]);
        System.load(args[1]);
        PlayProbe.startCapture();

        EngineRenderer.nativeInit(1280, 800);
        frame();
        check(PlayProbe.scene().equals("SplashActivity"), "splash first, got " + PlayProbe.scene());
        final int[] start = PlayProbe.globals();

        // The other thread starts with the play: callbacks in a fixed cycle.
        final int[] sent = {0};
        Thread java = new Thread(() -> {
            for (int i = 1; i <= CALLBACKS; ++i) {
                switch (i % 4) {
                    case 0: AndroidJNI.ScaleMyView(Integer.toString(90 + i % 11)); break;
                    case 1: AndroidJNI.saveShareCallback(); break;
                    case 2: AndroidJNI.isAdColonyAdAvailable(); break;
                    default: AndroidJNI.AdColonyVideoShown(); break;
                }
                sent[0] = i;
                if (i % 25 == 0) Thread.yield();
            }
        }, "java-callbacks");
        java.start();

        // Splash -> main screen -> level selection -> level 1 (window point
        // (252, 85) is the splash's play button: 672 x 587.5 surface pixels).
        frames(30);
        tapPixels(252f * 1280f / 480f, (320f - 85f) * 800f / 320f);
        check(waitFor("MainScreenScene", 3), "the splash's play leads to the main screen, got " + PlayProbe.scene());
        frames(30);
        check(tap("mainPlay"), "the main screen shows its play button");
        check(waitFor("LevelSelectionScene", 4), "play leads to the level selection, got " + PlayProbe.scene());
        frames(5);
        check(tap("level1"), "the level selection shows level 1");
        check(waitFor("Level1Scene", 1), "level 1 starts, got " + PlayProbe.scene());

        // A pause, closed by the back key.
        frames(30);
        check(tap("pause"), "level 1 shows its pause button");
        check(PlayProbe.pauseOpen(), "the pause button opens the overlay");
        renderer.nativeOnBackKey();
        frame();
        check(!PlayProbe.pauseOpen(), "the back key closes the overlay");
        check(PlayProbe.scene().equals("Level1Scene"), "and the level stays");

        // Every listed object, the lowest first, until the level is won.
        int taps = 0;
        for (int i = 0; i < 60 * 60 && !PlayProbe.scene().equals("LevelCompletedScene"); ++i) {
            if (tap("listedObject")) ++taps;
            frames(4);
        }
        check(PlayProbe.scene().equals("LevelCompletedScene"), "the fifteenth find leads to the completed screen, got "
              + PlayProbe.scene());
        check(taps == 15, "fifteen taps found fifteen objects, got " + taps);
        int[] end = PlayProbe.globals();
        check(end[0] == start[0] + 150, "score +150: " + start[0] + " -> " + end[0]);
        check(end[1] == start[1] + 1, "one hint granted: " + start[1] + " -> " + end[1]);
        check(end[2] == 1 && end[3] == 1, "level and startlevel hold 1, got " + end[2] + " and " + end[3]);

        renderer.nativeOnBackKey();
        frame();
        check(PlayProbe.scene().equals("LevelSelectionScene"), "back from the completed screen to the selection, got "
              + PlayProbe.scene());
        check(PlayProbe.stackDepth() == 1, "one scene on the stack, got " + PlayProbe.stackDepth());

        // Pause and resume (the app leaving and coming back) keep the score.
        renderer.nativeOnPause();
        renderer.nativeOnResume();
        check(PlayProbe.globals()[0] == end[0], "score kept over pause and resume");

        java.join();
        frame();  // what the other thread queued last
        check(sent[0] == CALLBACKS, "the other thread sent every callback");
        check(PlayProbe.countLogContaining("Sharing Done") == CALLBACKS / 4,
              "saveShareCallback applied " + CALLBACKS / 4 + " times, got " + PlayProbe.countLogContaining("Sharing Done"));
        check(PlayProbe.countLogContaining(" View Scale") == CALLBACKS / 4, "every ScaleMyView applied once, got "
              + PlayProbe.countLogContaining(" View Scale"));
        check(PlayProbe.takeMessageBoxes() == CALLBACKS / 2, "one message box per ad callback");
        check(PlayProbe.scalePixels() == 90f + CALLBACKS % 11, "the last ScaleMyView wins, got " + PlayProbe.scalePixels());

        System.out.println("java play: " + checks + " checks, " + failures.size() + " failed, " + frames + " frames");
        System.exit(failures.isEmpty() ? 0 : 1);
    }
}
