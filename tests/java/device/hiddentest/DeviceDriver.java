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
 *                 are drawn through the splash and the main screen: a frame
 *                 applies at most the last banner report waiting (in order)
 *                 and the shares the bound lets wait, every share is applied
 *                 or counted as dropped, the last report shows (and is stored
 *                 in WRITABLE_DIR), no frame takes 50 ms, resident memory
 *                 grows by less than 64 MB.
 *   burst DIR     with no frames, a Java thread holding the sound player's
 *                 monitor calls every callback, nativeSetWritablePath (DIR/even,
 *                 DIR/odd in turn) and nativeOnLowMemory 100,000 times while
 *                 nativeOnResume needs that monitor: it returns within 1 s, and
 *                 the next frame shows the last values.
 *   reentrant     the music player calls nativeRender, nativeOnBackKey and
 *                 saveShareCallback back while the main screen is built.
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
    static Map<String, Integer> storedInts(String dir) throws IOException {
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

    // What jni/README.md promises: a caller is never held; of a kind that
    // must run each time at most this many wait for a frame (the oldest go).
    private static final int KIND_BOUND = 256;
    private static final long RSS_GROWTH_LIMIT_KB = 64 * 1024;
    private static final long FRAME_LIMIT_NS = 50_000_000L;

    private static long scalesApplied = 0, sharesApplied = 0, sharesDropped = 0, mostSharesInAFrame = 0, floodFrames = 0;
    private static float lastScale = 0;
    private static int disorders = 0;

    /** After every frame: the callbacks this frame applied, from the log (then cleared). */
    private static void tallyCallbacks() {
        long scales = PlayProbe.countLogContaining(" View Scale"), shares = PlayProbe.countLogContaining("Sharing Done");
        sharesDropped += PlayProbe.droppedCalls("saveShareCallback");
        PlayProbe.clearLog();
        scalesApplied += scales;
        sharesApplied += shares;
        mostSharesInAFrame = Math.max(mostSharesInAFrame, shares);
        ++floodFrames;
        // Sent in turn, ScaleMyView(k) as the k-th: the reports waiting for a
        // frame give way to the last, so a frame applies one at most, and the
        // view only ever moves on to a later report.
        if (scales == 0) return;
        float shown = PlayProbe.scalePixels();
        // (Floats hold every whole number only up to 2^24.)
        boolean movedOn = shown > lastScale || (shown == lastScale && shown >= 16_777_216f);
        if (scales > 1 || (scales == 1 && !movedOn)) {
            if (++disorders <= 5)
                player.check(false, "a frame applied " + scales + " banner reports and the view went from " + lastScale + " to " + shown);
        }
        lastScale = shown;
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

        long maxGrowthKb = 0, samples = 0, nextSample = 0, longestFrameNs = 0, longestFrameCpuNs = 0, slowFrames = 0;
        boolean tapped = false;
        while (java.isAlive()) {
            player.frame();
            long now = System.nanoTime();
            longestFrameNs = Math.max(longestFrameNs, player.lastRenderNs);
            longestFrameCpuNs = Math.max(longestFrameCpuNs, player.lastRenderCpuNs);
            if (player.lastRenderNs > 20_000_000L) ++slowFrames;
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
        player.check(scalesApplied >= 1 && scalesApplied <= sent[0], "banner reports applied " + scalesApplied + " times of " + sent[0]);
        player.check(sharesApplied + sharesDropped == sent[0], "every saveShareCallback applied or counted as dropped: "
              + sharesApplied + " + " + sharesDropped + " of " + sent[0]);
        player.check(PlayProbe.scalePixels() == (float) sent[0], "the last ScaleMyView sent is the one applied, got "
              + PlayProbe.scalePixels());
        player.check(mostSharesInAFrame <= KIND_BOUND, "no frame applied more shares than wait for it: " + mostSharesInAFrame);
        player.check(maxGrowthKb < RSS_GROWTH_LIMIT_KB, "resident memory grew by " + maxGrowthKb + " kB, under 64 MB");
        // Judged by the frame's own CPU time: on a loaded machine the wall
        // clock also counts the time other processes had the core.
        player.check(longestFrameCpuNs < FRAME_LIMIT_NS, "no frame of the flood took 50 ms of CPU time: the longest took "
              + longestFrameCpuNs / 1_000_000.0 + " ms (" + longestFrameNs / 1_000_000.0 + " ms of wall time)");
        if (!writableDir.equals("-")) checkStoredScale(writableDir, PlayProbe.scalePixels());
        System.out.printf("java device (flood): %d callbacks in %.0f s over %d frames, %d banner reports applied, %d shares"
                          + " dropped, at most %d in a frame, the longest frame %.1f ms (%.1f ms of CPU time; %d over 20 ms); resident memory at most +%.1f MB"
                          + " (from %d MB, %d samples)%n",
                          calls, seconds, floodFrames, scalesApplied, sharesDropped, mostSharesInAFrame,
                          longestFrameNs / 1e6, longestFrameCpuNs / 1e6, slowFrames, maxGrowthKb / 1024.0, baseKb / 1024, samples);
    }

    /** The settings file in dir holds the squeeze of the last banner report (its share of the screen, 0 to 100). */
    private static void checkStoredScale(String dir, float percent) throws IOException {
        percent = Math.max(0f, Math.min(100f, percent));
        String want = "f Scale_Ratio ";
        String got = null;
        for (String line : Files.readAllLines(Paths.get(dir, "settings.txt")))
            if (line.startsWith(want)) got = line.substring(want.length());
        float expected = (float) ((double) (percent / 100.0f) + 0.01);
        player.check(got != null && Math.abs(Float.parseFloat(got) - expected) <= Math.ulp(expected) * 4,
              "the stored squeeze is the last report's " + expected + ", got " + got);
    }

    /**
     * With no frame coming (the app in the background), a Java thread that
     * holds the sound player's monitor calls every callback, the writable path
     * and nativeOnLowMemory 100,000 times while the GL thread, resuming, needs
     * that monitor: the thread returns within a second (a queue that held it
     * deadlocked both), and the first frame after shows the last values.
     */
    private static void burst(String dirs) throws Exception {
        toMainScreen();
        player.renderer.nativeOnPause();
        Recorder.take();
        PlayProbe.takeMessageBoxes();
        PlayProbe.clearLog();
        final int calls = 100_000;
        final String[] paths = {dirs + "/even", dirs + "/odd"};
        final long[] took = {-1};
        final Object started = new Object();
        final boolean[] holding = {false};
        Thread java = new Thread(() -> {
            synchronized (org.lumo.engine.EngineSound.class) {
                synchronized (started) {
                    holding[0] = true;
                    started.notifyAll();
                }
                long t0 = System.nanoTime();
                for (int i = 1; i <= calls; ++i) {
                    AndroidJNI.isAdColonyAdAvailable();
                    AndroidJNI.saveShareCallback();
                    AndroidJNI.ScaleMyView(Integer.toString(i % 90 + 1));
                    AndroidJNI.AdColonyVideoShown();
                    EngineHelper.nativeSetWritablePath(paths[i % 2]);
                    EngineHelper.nativeOnLowMemory();
                }
                took[0] = System.nanoTime() - t0;
            }
        }, "java-ui");
        java.setDaemon(true);
        // A deadlock holds this thread too: a watchdog of its own ends the run.
        final boolean[] over = {false};
        Thread watchdog = new Thread(() -> {
            try {
                Thread.sleep(20_000);
            } catch (InterruptedException e) {
                return;
            }
            synchronized (over) {
                if (over[0]) return;
            }
            System.out.println("FAILED: no progress in 20 s: the Java thread and the GL thread hold each other");
            System.out.flush();
            Runtime.getRuntime().halt(1);
        }, "watchdog");
        watchdog.setDaemon(true);
        watchdog.start();
        java.start();
        synchronized (started) {
            while (!holding[0]) started.wait();
        }
        // The GL thread comes back to the foreground: the volumes go through
        // the sound player, whose monitor the other thread holds.
        player.renderer.nativeOnResume();
        java.join(10_000);
        if (java.isAlive()) {
            System.out.println("FAILED: the Java thread is still held after 10 s (the natives hold it, or a deadlock)");
            System.out.flush();
            Runtime.getRuntime().halt(1);
        }
        synchronized (over) {
            over[0] = true;
        }
        watchdog.interrupt();
        player.check(took[0] >= 0 && took[0] < 1_000_000_000L, "100,000 of every callback returned in "
              + took[0] / 1e6 + " ms, within 1 s");
        System.out.printf("java device (burst): %,d calls of each of six natives in %.1f ms%n", calls, took[0] / 1e6);
        player.check(PlayProbe.countLogContaining("Sharing Done") == 0, "nothing applied before a frame");

        player.frame();
        player.check(PlayProbe.scalePixels() == (float) (calls % 90 + 1), "the last banner report shows, got " + PlayProbe.scalePixels());
        player.check(PlayProbe.countLogContaining(" View Scale") == 1, "one banner report applied, the rest superseded");
        player.check(PlayProbe.countLogContaining("Sharing Done") == KIND_BOUND
                     && PlayProbe.droppedCalls("saveShareCallback") == calls - KIND_BOUND,
              "the newest " + KIND_BOUND + " shares applied, the rest counted as dropped: "
              + PlayProbe.countLogContaining("Sharing Done") + " and " + PlayProbe.droppedCalls("saveShareCallback"));
        long boxes = PlayProbe.takeMessageBoxes();
        long boxesDropped = PlayProbe.droppedCalls("isAdColonyAdAvailable") + PlayProbe.droppedCalls("AdColonyVideoShown");
        player.check(boxes == 2 * KIND_BOUND && boxesDropped == 2L * (calls - KIND_BOUND),
              "message boxes: " + boxes + " shown, " + boxesDropped + " dropped");
        player.check(PlayProbe.countLogContaining("low memory: released") == 1, "one sweep for 100,000 low-memory calls, got "
              + PlayProbe.countLogContaining("low memory: released"));
        player.check(PlayProbe.countLogContaining("hand-over:") == 3, "one counted line for each kind that dropped calls, got "
              + PlayProbe.countLogContaining("hand-over:"));
        // The last directory given is where the progress goes.
        player.renderer.nativeOnPause();
        checkStoredProgress(paths[calls % 2]);
        player.check(!new File(paths[(calls + 1) % 2]).exists(), "the directory given before the last was never taken");
        player.renderer.nativeOnResume();
        player.frames(30);
        player.check(PlayProbe.scene().equals("MainScreenScene"), "the game plays on, got " + PlayProbe.scene());
    }

    /**
     * A music player that calls the natives back from inside playBackgroundMusic,
     * which the main screen's set-up calls while its scene is being built: the
     * frame inside the frame is refused with one line (a nested frame freed
     * that scene), the other natives wait for the next frame.
     */
    private static void reentrant() {
        final int[] calls = {0};
        org.lumo.engine.EngineMusic.onPlay = () -> {
            ++calls[0];
            player.renderer.nativeRender();
            player.renderer.nativeOnBackKey();
            AndroidJNI.saveShareCallback();
        };
        PlayProbe.clearLog();
        toMainScreen();
        org.lumo.engine.EngineMusic.onPlay = null;
        player.check(calls[0] > 0, "the main screen's music reached the player");
        player.check(PlayProbe.countLogContaining("nativeRender inside another native's work (called back from Java): refused")
                     == calls[0], "one line refuses each frame inside a frame");
        player.check(PlayProbe.countLogContaining("Sharing Done") == calls[0], "the callback made inside the frame ran at the next");
        player.check(PlayProbe.scene().equals("MainScreenScene"), "the main screen stays (the back key there goes to Java), got "
              + PlayProbe.scene());
        player.check(player.tap("mainPlay"), "the main screen shows its play button");
        player.check(player.waitFor("LevelSelectionScene", 4), "and it plays on, got " + PlayProbe.scene());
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
            case "burst": burst(args[5]); break;
            case "reentrant": reentrant(); break;
            default: player.check(false, "unknown mode " + mode);
        }
        player.finish("java device (" + mode + ")", "");
    }
}
