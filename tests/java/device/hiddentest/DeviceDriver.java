package hiddentest;

import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;
import org.brambleton.hidden.AndroidJNI;
import org.lumo.engine.EngineHelper;
import org.lumo.engine.EngineRenderer;

/**
 * The library as a device runs it: assets from an app package the test built,
 * the writable directory from Java, sound through the Java sound classes,
 * real (injected) frame time.
 *
 * Usage: DeviceDriver MODE LIBGAME LIBPLAYPROBE APK|- WRITABLE_DIR|- [ARG...]
 * APK goes to nativeSetApkPath and WRITABLE_DIR to nativeSetWritablePath before
 * nativeInit ("-": the call is not made).
 *   play          Level 1 to its completed screen: no missing file, the main
 *                 screen's music and every effect reach Java in order, effect
 *                 ids Java returned are the ones stopped, pause and resume
 *                 change the volumes; after nativeOnPause the settings file in
 *                 WRITABLE_DIR holds the score and hints the game shows.
 *   writable GOOD WRITABLE_DIR cannot be used (one line says so): level 1 is
 *                 won and nativeOnPause writes nothing, neither there nor in the
 *                 working directory; then GOOD is given and the next
 *                 nativeOnPause stores the progress kept in memory there.
 *   runs TEXT...  the splash leads to the main screen (its play button tapped
 *                 where its node is); each TEXT is in exactly one log line.
 *   font NAME     Level 1 to its completed screen from a package without the
 *                 font NAME: it is reported missing, the package's own default
 *                 font takes its place, and no other asset is missing
 *                 (run_java_device.sh traces the files the JVM opens).
 *   frame-time    3 s of injected time at 30 and at 120 frames a second show
 *                 02:58 (as 3 s at the fixed 1/60 s step do); a 5 s stall
 *                 advances the game by at most 0.1 s.
 *   flood SECONDS a second thread calls ScaleMyView (1, 2, 3, ...) and
 *                 saveShareCallback in turn, as fast as it can, while frames
 *                 are drawn through the splash and the main screen: every call
 *                 applies once and in order, no frame takes more than the
 *                 hand-over bound, resident memory grows by less than 64 MB.
 */
public final class DeviceDriver {
    private static final Player player = new Player();

    private static void toMainScreen() {
        player.frames(30);
        // By its node: with a placeholder picture the button is not where the picture would put it.
        player.check(player.tap("splashPlay"), "the splash shows its play button");
        player.check(player.waitFor("MainScreenScene", 3), "the splash leads to the main screen, got " + PlayProbe.scene());
        player.frames(30);
    }

    private static void play() throws IOException {
        toMainScreen();
        List<String> calls = Recorder.take();
        player.check(calls.stream().anyMatch(c -> c.startsWith("EngineMusic.play(") && c.endsWith(", true)")),
              "the main screen's music plays looped through Java: " + calls);
        // The settings panel: open and close; the second click stops the first by its Java id.
        player.check(player.tap("mainSettings"), "the main screen shows its settings button");
        player.frames(40);
        player.check(player.tap("mainSettings"), "and again to close the panel");
        player.frames(40);
        calls = Recorder.take();
        List<Integer> ids = new ArrayList<>();
        List<Integer> stopped = new ArrayList<>();
        for (String c : calls) {
            if (c.startsWith("EngineSound.play(")) ids.add(Integer.parseInt(c.substring(c.lastIndexOf("= ") + 2)));
            if (c.startsWith("EngineSound.stop(")) stopped.add(Integer.parseInt(c.substring(17, c.length() - 1)));
        }
        player.check(ids.size() >= 2, "two panel clicks played through Java: " + calls);
        player.check(!stopped.isEmpty() && stopped.get(stopped.size() - 1).equals(ids.get(0)),
              "closing the panel stops the first click by the id Java returned: " + calls);

        final int scoreBefore = PlayProbe.globals()[0];
        enterLevel1();
        player.frames(30);
        Recorder.take();
        int taps = winLevel();
        calls = Recorder.take();
        long effects = calls.stream().filter(c -> c.startsWith("EngineSound.play(")).count();
        player.check(effects >= taps, "every find sounds through Java (" + effects + " effects for " + taps + " finds)");
        for (String c : calls)
            if (c.startsWith("EngineSound.play(")) player.check(!c.contains("= 0"), "Java gave an id: " + c);

        player.renderer.nativeOnPause();
        player.check(PlayProbe.globals()[0] > scoreBefore, "the level raised the score from " + scoreBefore);
        checkStoredProgress(writableDir);
        calls = Recorder.take();
        player.check(calls.contains("EngineMusic.volume(0.0)") && calls.contains("EngineSound.volume(0.0)"),
              "pause silences music and effects through Java: " + calls);
        player.renderer.nativeOnResume();
        calls = Recorder.take();
        player.check(calls.contains("EngineMusic.volume(1.0)") && calls.contains("EngineSound.volume(1.0)"),
              "resume restores them: " + calls);
        // The particle files of every find come through the asset reader.
        player.check(PlayProbe.countLogContaining("particle file") == 0,
              "the particle files came from the package (" + PlayProbe.countLogContaining("particle file") + " lines)");
        player.check(PlayProbe.countLogContaining("cannot open the app package") == 0, "the package opened");
        player.check(PlayProbe.countLogContaining("missing file") == 0,
              "every asset came from the package (" + PlayProbe.countLogContaining("missing file") + " missing)");
    }

    private static void fontLeftOut(String font) {
        toMainScreen();
        enterLevel1();
        player.frames(30);
        winLevel();
        int missing = PlayProbe.countLogContaining("missing file");
        int thatFont = PlayProbe.countLogContaining(font);
        player.check(thatFont >= 1, "the missing " + font + " is reported (" + thatFont + " lines)");
        player.check(missing == PlayProbe.countLogContaining("missing file: " + font),
              "no other asset is missing (" + missing + " missing-file lines)");
        player.check(PlayProbe.countLogContaining("DejaVuSans.ttf") == 0, "the package's default font opened");
    }

    /** Finds the listed objects of the running level until it is won; returns the finds tapped. */
    private static int winLevel() {
        int taps = 0;
        for (int i = 0; i < 60 * 60 && !PlayProbe.scene().equals("LevelCompletedScene"); ++i) {
            if (player.tap("listedObject")) ++taps;
            player.frames(4);
        }
        player.check(PlayProbe.scene().equals("LevelCompletedScene"), "level 1 is won, got " + PlayProbe.scene());
        return taps;
    }

    // The keys GameApplication stores the score and the hints under.
    private static final String SCORE_KEY = "a", HINTS_KEY = "b";

    /** The int values of the stored settings file in dir ("i KEY VALUE" lines); empty without a file. */
    private static Map<String, Integer> storedInts(String dir) throws IOException {
        Map<String, Integer> values = new HashMap<>();
        Path file = Paths.get(dir, "settings.txt");
        if (!Files.isRegularFile(file)) return values;
        for (String line : Files.readAllLines(file)) {
            String[] f = line.split(" ");
            if (f.length == 3 && f[0].equals("i")) values.put(f[1], Integer.valueOf(f[2]));
        }
        return values;
    }

    private static void checkStoredProgress(String dir) throws IOException {
        int[] shown = PlayProbe.globals();
        Map<String, Integer> stored = storedInts(dir);
        player.check(Integer.valueOf(shown[0]).equals(stored.get(SCORE_KEY)) && Integer.valueOf(shown[1]).equals(stored.get(HINTS_KEY)),
              "the settings file in " + dir + " holds score " + shown[0] + " and hints " + shown[1] + ", got " + stored);
    }

    /** The working directory of the JVM: the game must write nothing there. */
    private static void checkNothingInWorkingDirectory(String when) {
        String[] entries = new File(System.getProperty("user.dir")).list();
        player.check(entries != null && entries.length == 0,
              when + ": the working directory is empty, got " + (entries == null ? "null" : String.join(", ", entries)));
    }

    /** WRITABLE_DIR (bad) cannot be used; good can. */
    private static void writable(String bad, String good) throws IOException {
        player.check(PlayProbe.countLogContaining("nativeSetWritablePath(\"" + bad + "\")") == 1,
              "one line says " + bad + " is not used");
        toMainScreen();
        enterLevel1();
        player.frames(30);
        winLevel();
        final int[] shown = PlayProbe.globals();
        PlayProbe.clearLog();
        player.renderer.nativeOnPause();
        player.check(!new File(bad).exists(), "nativeOnPause made nothing at " + bad);
        checkNothingInWorkingDirectory("after nativeOnPause with " + bad);
        player.check(PlayProbe.countLogContaining(bad) == 0 && PlayProbe.countLogContaining("kept in memory") == 0,
              "and said it no more");
        player.renderer.nativeOnResume();
        player.frame();
        player.check(java.util.Arrays.equals(PlayProbe.globals(), shown), "the progress was kept in memory over the pause");

        EngineHelper.nativeSetWritablePath(good);
        checkStoredProgress(good);  // at once, not only at the next pause
        player.renderer.nativeOnPause();
        checkStoredProgress(good);
        player.renderer.nativeOnResume();
    }

    private static void enterLevel1() {
        player.check(player.tap("mainPlay"), "the main screen shows its play button");
        startLevel1FromSelection(4);
    }

    /** Waits up to `seconds` for the level selection, then taps level 1. */
    private static void startLevel1FromSelection(double seconds) {
        player.check(player.waitFor("LevelSelectionScene", seconds), "the level selection shows, got " + PlayProbe.scene());
        player.frames(5);
        player.check(player.tap("level1"), "the level selection shows level 1");
        player.check(player.waitFor("Level1Scene", 1), "level 1 starts, got " + PlayProbe.scene());
    }

    private static void frameTime() {
        toMainScreen();
        long now = 1_000_000_000L;
        for (int rate : new int[] {30, 120}) {
            PlayProbe.fixedFrameStep();
            if (rate == 30) {
                enterLevel1();
            } else {
                player.renderer.nativeOnBackKey();  // to the selection, and level 1 again
                player.frame();
                startLevel1FromSelection(2);
            }
            player.check(PlayProbe.timerText().equals("03:00"), rate + " fps: the level starts at 03:00, got " + PlayProbe.timerText());
            PlayProbe.injectClock();
            PlayProbe.setClock(now);
            player.frame();  // the first frame on the new clock takes the frame interval
            long start = now;
            for (int i = 1; i <= 3 * rate; ++i) {
                PlayProbe.setClock(start + i * 1_000_000_000L / rate);
                player.frame();
            }
            now = start + 3_000_000_000L;
            // The level's first tick, a second in, still shows 03:00 (its
            // 181st ends the level): three seconds in, the label reads 02:58.
            player.check(PlayProbe.timerText().equals("02:58"), rate + " fps: 3 s later the countdown shows 02:58, got "
                  + PlayProbe.timerText());
            // A stall: one frame 5 s after the previous one.
            double before = PlayProbe.gameTime();
            now += 5_000_000_000L;
            PlayProbe.setClock(now);
            player.frame();
            double advanced = PlayProbe.gameTime() - before;
            player.check(advanced > 0 && advanced <= 0.1 + 1e-6, rate + " fps: a 5 s stall advances the game by "
                  + advanced + " s, at most the 0.1 s clamp");
            player.check(PlayProbe.timerText().equals("02:58"), rate + " fps: and the countdown still shows 02:58");
        }
    }

    /** Resident memory of this process in kB (VmRSS of /proc/self/status). */
    private static long residentKb() throws IOException {
        for (String line : Files.readAllLines(Paths.get("/proc/self/status")))
            if (line.startsWith("VmRSS:")) return Long.parseLong(line.replaceAll("[^0-9]", ""));
        throw new IOException("no VmRSS in /proc/self/status");
    }

    // What jni/README.md promises: a full hand-over queue holds the caller.
    private static final int QUEUE_BOUND = 4096;
    private static final long RSS_GROWTH_LIMIT_KB = 64 * 1024;

    private static long scalesApplied = 0, sharesApplied = 0, mostInAFrame = 0, floodFrames = 0;
    private static int disorders = 0;

    /** After every frame: the callbacks this frame applied, from the log (then cleared). */
    private static void tallyCallbacks() {
        long scales = PlayProbe.countLogContaining(" View Scale"), shares = PlayProbe.countLogContaining("Sharing Done");
        PlayProbe.clearLog();
        scalesApplied += scales;
        sharesApplied += shares;
        mostInAFrame = Math.max(mostInAFrame, scales + shares);
        ++floodFrames;
        // Sent in turn, ScaleMyView(k) as the k-th: applied in order, the view
        // shows the count applied so far, and shares trail by at most one.
        long lead = scalesApplied - sharesApplied;
        if ((scalesApplied > 0 && PlayProbe.scalePixels() != (float) scalesApplied) || lead < 0 || lead > 1) {
            if (++disorders <= 5)
                player.check(false, "after " + scalesApplied + " ScaleMyView and " + sharesApplied + " shares the view shows "
                      + PlayProbe.scalePixels());
        }
    }

    private static void flood(double seconds) throws Exception {
        PlayProbe.logToStderr(false);
        PlayProbe.clearLog();
        final long baseKb = residentKb();
        final long start = System.nanoTime(), end = start + (long) (seconds * 1e9);
        final long[] sent = {0};
        Thread java = new Thread(() -> {
            long k = 0;
            while (System.nanoTime() < end) {
                AndroidJNI.ScaleMyView(Long.toString(++k));
                AndroidJNI.saveShareCallback();
            }
            sent[0] = k;
        }, "java-callbacks");
        player.afterFrame = DeviceDriver::tallyCallbacks;
        java.start();

        long maxGrowthKb = 0, samples = 0, nextSample = 0;
        boolean tapped = false;
        while (java.isAlive()) {
            player.frame();
            long now = System.nanoTime();
            if (now >= nextSample) {
                maxGrowthKb = Math.max(maxGrowthKb, residentKb() - baseKb);
                ++samples;
                nextSample = now + 100_000_000L;
            }
            if (!tapped && now > start + 2_000_000_000L) {
                tapped = true;
                toMainScreen();  // the scene changes under the flood
            }
        }
        java.join();
        player.frame();  // what the other thread queued last
        maxGrowthKb = Math.max(maxGrowthKb, residentKb() - baseKb);
        player.afterFrame = () -> {};
        PlayProbe.logToStderr(true);

        long calls = 2 * sent[0];
        player.check(tapped && PlayProbe.scene().equals("MainScreenScene"), "the flood ran on to the main screen, got " + PlayProbe.scene());
        player.check(scalesApplied == sent[0], "every ScaleMyView applied once: " + scalesApplied + " of " + sent[0]);
        player.check(sharesApplied == sent[0], "every saveShareCallback applied once: " + sharesApplied + " of " + sent[0]);
        player.check(PlayProbe.scalePixels() == (float) sent[0], "the last ScaleMyView sent is the one applied, got "
              + PlayProbe.scalePixels());
        player.check(mostInAFrame <= QUEUE_BOUND, "no frame applied more than the queue holds: " + mostInAFrame);
        player.check(maxGrowthKb < RSS_GROWTH_LIMIT_KB, "resident memory grew by " + maxGrowthKb + " kB, under 64 MB");
        System.out.printf("java device (flood): %d callbacks in %.0f s over %d frames, at most %d in a frame;"
                          + " resident memory at most +%.1f MB (from %d MB, %d samples)%n",
                          calls, seconds, floodFrames, mostInAFrame, maxGrowthKb / 1024.0, baseKb / 1024, samples);
    }

    private static String writableDir;

    public static void main(String[] args) throws Exception {
        String mode = args[0];
        System.load(args[1]);
        System.load(args[2]);
        PlayProbe.startCapture();
        PlayProbe.fixedFrameStep();
        if (!args[3].equals("-")) EngineHelper.nativeSetApkPath(args[3]);
        writableDir = args[4];
        if (!writableDir.equals("-")) EngineHelper.nativeSetWritablePath(writableDir);
        String egl = System.getProperty("hiddentest.egl");
        if (egl != null) {  // the GL renderer, with a context of the test's own
            System.load(egl);
            player.check(Egl.makeCurrent(1280, 800), "an EGL context is current");
        }
        EngineRenderer.nativeInit(1280, 800);
        player.frame();
        switch (mode) {
            case "play": play(); break;
            case "writable": writable(writableDir, args[5]); break;
            case "runs": {
                player.check(PlayProbe.scene().equals("SplashActivity"), "the game runs its splash screen, got " + PlayProbe.scene());
                toMainScreen();
                for (int i = 5; i < args.length; ++i) {
                    player.check(PlayProbe.countLogContaining(args[i]) == 1,
                          "one line says \"" + args[i] + "\", got " + PlayProbe.countLogContaining(args[i]));
                }
                break;
            }
            case "font": fontLeftOut(args[5]); break;
            case "frame-time": frameTime(); break;
            case "flood": flood(Double.parseDouble(args[5])); break;
            default: player.check(false, "unknown mode " + mode);
        }
        player.finish("java device (" + mode + ")", "");
    }
}
