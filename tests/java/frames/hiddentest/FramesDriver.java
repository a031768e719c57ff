package hiddentest;

import org.lumo.engine.EngineRenderer;

/**
 * Level 1 played from Java by a shell that draws frames on demand, as
 * jni/README.md tells a GLSurfaceView to: RENDERMODE_CONTINUOUSLY (a frame at
 * every vsync) while nativeNextFrameIn says 0, otherwise RENDERMODE_WHEN_DIRTY
 * with requestRender() after the delay it gives (at the first vsync after it)
 * and on every touch, key and resume. `every` draws at every vsync instead, as
 * a shell that ignores the native. Time is injected: the display's vsync every
 * 16.666667 ms of a clock only the driver moves, so a minute untouched takes
 * no real minute.
 *
 * Each untouched screen is left alone for 60 s and the frames drawn meanwhile
 * are reported ("frames: SCREEN N"); the play's outcome (score, hints, finds,
 * screens, the countdown) is printed as one "OUTCOME" line that must be the
 * same in both modes.
 *
 * Usage: FramesDriver demand|every LIBGAME LIBPLAYPROBE LIBFRAMESPROBE
 */
public final class FramesDriver {
    private static final long VSYNC = 16_666_667L;
    private static final Player player = new Player();
    private static final EngineRenderer renderer = player.renderer;
    private static boolean demand;
    private static long now = 100 * VSYNC;
    private static long nextFrameAt = now;
    private static long drawn = 0;
    private static final StringBuilder screens = new StringBuilder();

    private static long vsyncAtOrAfter(long t) { return (t + VSYNC - 1) / VSYNC * VSYNC; }

    private static void draw() {
        FramesProbe.setNanos(now);
        player.frame();
        ++drawn;
        float wake = renderer.nativeNextFrameIn();
        if (!demand || wake == 0) nextFrameAt = now + VSYNC;
        else if (wake > 0) nextFrameAt = vsyncAtOrAfter(now + (long) Math.ceil(wake * 1e9));
        else nextFrameAt = Long.MAX_VALUE;
        String scene = PlayProbe.scene();
        if (!scene.equals("Transition") && !screens.toString().endsWith(" " + scene)) screens.append(' ').append(scene);
    }

    /** The clock runs `seconds` on, with the frames the shell draws in that time. */
    private static void idle(double seconds) {
        long end = now + Math.round(seconds * 1e9);
        while (nextFrameAt <= end) {
            now = nextFrameAt;
            draw();
        }
        now = end;
    }

    /** An event of the app (touch, key, lifecycle) and the frame it requests at the next vsync. */
    private static void input(Runnable event) {
        event.run();
        long at = vsyncAtOrAfter(now + 1);
        if (nextFrameAt > at) nextFrameAt = at;
        idle((at - now) / 1e9);
    }

    private static void tapPixels(float x, float y) {
        input(() -> renderer.nativeTouchesBegin(0, x, y));
        input(() -> renderer.nativeTouchesEnd(0, x, y));
    }

    private static boolean tap(String target) {
        float[] p = PlayProbe.target(target);
        if (p == null) return false;
        tapPixels(p[0], p[1]);
        return true;
    }

    private static boolean waitFor(String scene, double seconds) {
        for (double t = 0; t < seconds && !PlayProbe.scene().equals(scene); t += 0.05) idle(0.05);
        return PlayProbe.scene().equals(scene);
    }

    /** Frames drawn while the screen stays untouched for 60 s. */
    private static long untouched(String screen) {
        long before = drawn;
        idle(60);
        long n = drawn - before;
        System.out.println("frames: " + screen + " " + n);
        player.check(PlayProbe.scene().equals(screen), screen + " stays for its minute, got " + PlayProbe.scene());
        return n;
    }

    public static void main(String[] args) {
        if (args.length != 4 || !(args[0].equals("demand") || args[0].equals("every"))) {
            System.out.println("usage: FramesDriver demand|every LIBGAME LIBPLAYPROBE LIBFRAMESPROBE");
            System.exit(2);
        }
        demand = args[0].equals("demand");
        System.load(args[1]);
        System.load(args[2]);
        System.load(args[3]);
        FramesProbe.useClock();
        PlayProbe.seed(25);

        EngineRenderer.nativeInit(1280, 800);
        idle(0);  // the first frame, at once
        player.check(PlayProbe.scene().equals("SplashActivity"), "splash first, got " + PlayProbe.scene());
        final int[] start = PlayProbe.globals();
        long splash = untouched("SplashActivity");

        // Window point (252, 85) is the splash's play button.
        tapPixels(252f * 1280f / 480f, (320f - 85f) * 800f / 320f);
        player.check(waitFor("MainScreenScene", 3), "the splash's play leads to the main screen, got " + PlayProbe.scene());
        long main = untouched("MainScreenScene");

        player.check(tap("mainPlay"), "the main screen shows its play button");
        player.check(waitFor("LevelSelectionScene", 4), "play leads to the level selection, got " + PlayProbe.scene());
        long selection = untouched("LevelSelectionScene");

        player.check(tap("level1"), "the level selection shows level 1");
        player.check(waitFor("Level1Scene", 1), "level 1 starts, got " + PlayProbe.scene());
        idle(0.5);  // the level's entry
        int before = PlayProbe.countdown();
        long level = untouched("Level1Scene");
        int levelDrop = before - PlayProbe.countdown();
        player.check(levelDrop == 60, "the countdown runs at wall-clock speed: " + levelDrop + " s in 60 s");
        if (demand) player.check(level <= 65, "an untouched level draws at most 65 frames a minute, drew " + level);

        // The pause overlay holds the countdown; the back key closes it.
        player.check(tap("pause"), "level 1 shows its pause button");
        player.check(PlayProbe.pauseOpen(), "the pause button opens the overlay");
        before = PlayProbe.countdown();
        long pause = drawn;
        idle(60);
        pause = drawn - pause;
        System.out.println("frames: PauseScene " + pause);
        player.check(PlayProbe.pauseOpen() && PlayProbe.countdown() == before, "the overlay stays and holds the countdown");
        input(renderer::nativeOnBackKey);
        player.check(!PlayProbe.pauseOpen(), "the back key closes the overlay");

        // The app to the background for a minute and back: no frames meanwhile.
        before = PlayProbe.countdown();
        long away = drawn;
        input(renderer::nativeOnPause);
        idle(60);
        input(renderer::nativeOnResume);
        away = drawn - away;
        idle(10);
        int resumedDrop = before - PlayProbe.countdown();
        player.check(resumedDrop >= 9 && resumedDrop <= 11, "the countdown goes on after resume: " + resumedDrop + " s in 10 s");
        if (demand) player.check(away <= 3, "a minute in the background draws nothing but the two lifecycle frames, drew " + away);

        // Every listed object, the lowest first, until the level is won.
        int taps = 0;
        for (int i = 0; i < 60 * 60 && !PlayProbe.scene().equals("LevelCompletedScene"); ++i) {
            if (tap("listedObject")) ++taps;
            idle(4 / 60.0);
        }
        player.check(PlayProbe.scene().equals("LevelCompletedScene"), "the fifteenth find leads to the completed screen, got "
              + PlayProbe.scene());
        player.check(taps == 15, "fifteen taps found fifteen objects, got " + taps);
        int[] end = PlayProbe.globals();
        player.check(end[0] == start[0] + 150, "score +150: " + start[0] + " -> " + end[0]);
        player.check(end[1] == start[1] + 1, "one hint granted: " + start[1] + " -> " + end[1]);
        long completed = untouched("LevelCompletedScene");

        System.out.println("OUTCOME score " + end[0] + ", hints " + end[1] + ", finds " + taps + ", countdown "
              + levelDrop + " s a minute and " + resumedDrop + " s in 10 s after resume, screens" + screens);
        if (demand) {
            System.out.println("frames on demand: splash " + splash + ", main " + main + ", selection " + selection
                  + ", level " + level + ", pause " + pause + ", completed " + completed + " in 60 s each; "
                  + drawn + " frames in all");
        }
        player.finish("java frames (" + args[0] + ")", "");
    }
}
