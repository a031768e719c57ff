package hiddentest;

import java.util.ArrayList;
import java.util.List;
import org.lumo.engine.EngineHelper;
import org.lumo.engine.EngineRenderer;

/**
 * The library as a device runs it: assets from an app package the test built,
 * sound through the Java sound classes, real (injected) frame time.
 *
 * Usage: DeviceDriver play|runs|frame-time LIBGAME LIBPLAYPROBE APK|- [EXPECTED_LOG_TEXT]
 *   play        Level 1 to its completed screen from the package: no missing
 *               file, the main screen's music and every effect reach Java in
 *               order, effect ids Java returned are the ones stopped, pause
 *               and resume change the volumes.
 *   runs        the game runs its splash screen; EXPECTED_LOG_TEXT was logged.
 *   frame-time  3 s of injected time at 30 and at 120 frames a second show
 *               02:58 (as 3 s at the fixed 1/60 s step do); a 5 s stall
 *               advances the game by at most 0.1 s.
 */
public final class DeviceDriver {
    private static final EngineRenderer renderer = new EngineRenderer();
    private static final List<String> failures = new ArrayList<>();
    private static int checks = 0;

    private static void check(boolean ok, String what) {
        ++checks;
        if (!ok) {
            failures.add(what);
            System.out.println("FAILED: " + what);
        }
    }

    private static void frame() { renderer.nativeRender(); }

    private static void frames(int n) { for (int i = 0; i < n; ++i) frame(); }

    private static void tapPixels(float x, float y) {
        renderer.nativeTouchesBegin(0, x, y);
        frame();
        renderer.nativeTouchesEnd(0, x, y);
        frame();
    }

    private static boolean tap(String target) {
        float[] p = PlayProbe.target(target);
        if (p == null) return false;
        tapPixels(p[0], p[1]);
        return true;
    }

    private static boolean waitFor(String scene, double seconds) {
        for (int i = 0; i < seconds * 60 && !PlayProbe.scene().equals(scene); ++i) frame();
        return PlayProbe.scene().equals(scene);
    }

    private static void toMainScreen() {
        frames(30);
        tapPixels(252f * 1280f / 480f, (320f - 85f) * 800f / 320f);  // the splash's play button
        check(waitFor("MainScreenScene", 3), "the splash leads to the main screen, got " + PlayProbe.scene());
        frames(30);
    }

    private static void play() {
        toMainScreen();
        List<String> calls = Recorder.take();
        check(calls.stream().anyMatch(c -> c.startsWith("EngineMusic.play(") && c.endsWith(", true)")),
              "the main screen's music plays looped through Java: " + calls);
        // The settings panel: open and close; the second click stops the first by its Java id.
        check(tap("mainSettings"), "the main screen shows its settings button");
        frames(40);
        check(tap("mainSettings"), "and again to close the panel");
        frames(40);
        calls = Recorder.take();
        List<Integer> ids = new ArrayList<>();
        List<Integer> stopped = new ArrayList<>();
        for (String c : calls) {
            if (c.startsWith("EngineSound.play(")) ids.add(Integer.parseInt(c.substring(c.lastIndexOf("= ") + 2)));
            if (c.startsWith("EngineSound.stop(")) stopped.add(Integer.parseInt(c.substring(17, c.length() - 1)));
        }
        check(ids.size() >= 2, "two panel clicks played through Java: " + calls);
        check(!stopped.isEmpty() && stopped.get(stopped.size() - 1).equals(ids.get(0)),
              "closing the panel stops the first click by the id Java returned: " + calls);

        enterLevel1();
        frames(30);
        Recorder.take();
        int taps = 0;
        for (int i = 0; i < 60 * 60 && !PlayProbe.scene().equals("LevelCompletedScene"); ++i) {
            if (tap("listedObject")) ++taps;
            frames(4);
        }
        check(PlayProbe.scene().equals("LevelCompletedScene"), "level 1 is won, got " + PlayProbe.scene());
        calls = Recorder.take();
        long effects = calls.stream().filter(c -> c.startsWith("EngineSound.play(")).count();
        check(effects >= taps, "every find sounds through Java (" + effects + " effects for " + taps + " finds)");
        for (String c : calls)
            if (c.startsWith("EngineSound.play(")) check(!c.contains("= 0"), "Java gave an id: " + c);

        renderer.nativeOnPause();
        calls = Recorder.take();
        check(calls.contains("EngineMusic.volume(0.0)") && calls.contains("EngineSound.volume(0.0)"),
              "pause silences music and effects through Java: " + calls);
        renderer.nativeOnResume();
        calls = Recorder.take();
        check(calls.contains("EngineMusic.volume(1.0)") && calls.contains("EngineSound.volume(1.0)"),
              "resume restores them: " + calls);
        // The particle files of every find come through the asset reader.
        check(PlayProbe.countLogContaining("particle file") == 0,
              "the particle files came from the package (" + PlayProbe.countLogContaining("particle file") + " lines)");
        check(PlayProbe.countLogContaining("cannot open the app package") == 0, "the package opened");
    }

    private static void enterLevel1() {
        check(tap("mainPlay"), "the main screen shows its play button");
        check(waitFor("LevelSelectionScene", 4), "play leads to the level selection, got " + PlayProbe.scene());
        frames(5);
        check(tap("level1"), "the level selection shows level 1");
        check(waitFor("Level1Scene", 1), "level 1 starts, got " + PlayProbe.scene());
    }

    private static void frameTime() {
        toMainScreen();
        long now = 1_000_000_000L;
        for (int rate : new int[] {30, 120}) {
            PlayProbe.fixedFrameStep();
            if (rate == 30) {
                enterLevel1();
            } else {
                renderer.nativeOnBackKey();  // to the selection, and level 1 again
                frame();
                check(waitFor("LevelSelectionScene", 2), "back leads to the level selection");
                frames(5);
                check(tap("level1"), "the level selection shows level 1");
                check(waitFor("Level1Scene", 1), "level 1 starts again");
            }
            check(PlayProbe.timerText().equals("03:00"), rate + " fps: the level starts at 03:00, got " + PlayProbe.timerText());
            PlayProbe.injectClock();
            PlayProbe.setClock(now);
            frame();  // the first frame on the new clock takes the frame interval
            long start = now;
            for (int i = 1; i <= 3 * rate; ++i) {
                PlayProbe.setClock(start + i * 1_000_000_000L / rate);
                frame();
            }
            now = start + 3_000_000_000L;
            // The level's first tick, a second in, still shows 03:00 (its
            // 181st ends the level): three seconds in, the label reads 02:58.
            check(PlayProbe.timerText().equals("02:58"), rate + " fps: 3 s later the countdown shows 02:58, got "
                  + PlayProbe.timerText());
            // A stall: one frame 5 s after the previous one.
            double before = PlayProbe.gameTime();
            now += 5_000_000_000L;
            PlayProbe.setClock(now);
            frame();
            double advanced = PlayProbe.gameTime() - before;
            check(advanced > 0 && advanced <= 0.1 + 1e-6, rate + " fps: a 5 s stall advances the game by "
                  + advanced + " s, at most the 0.1 s clamp");
            check(PlayProbe.timerText().equals("02:58"), rate + " fps: and the countdown still shows 02:58");
        }
    }

    public static void main(String[] args) throws Exception {
        String mode = args[0];
        System.load(args[1]);
        System.load(args[2]);
        PlayProbe.startCapture();
        PlayProbe.fixedFrameStep();
        if (!args[3].equals("-")) EngineHelper.nativeSetApkPath(args[3]);
        EngineRenderer.nativeInit(1280, 800);
        frame();
        switch (mode) {
            case "play": play(); break;
            case "runs": {
                frames(60);
                check(PlayProbe.scene().equals("SplashActivity"), "the game runs its splash screen, got " + PlayProbe.scene());
                String expected = args[4];
                check(PlayProbe.countLogContaining(expected) >= 1, "the log says \"" + expected + "\"");
                break;
            }
            case "frame-time": frameTime(); break;
            default: check(false, "unknown mode " + mode);
        }
        System.out.println("java device (" + mode + "): " + checks + " checks, " + failures.size() + " failed");
        System.exit(failures.isEmpty() ? 0 : 1);
    }
}
