package hiddentest;

import java.util.ArrayList;
import java.util.List;
import org.lumo.engine.EngineRenderer;

/**
 * What every driver does with the game, through the renderer's natives on the
 * calling thread (the GL thread of an app): frames, taps in surface pixels or
 * on a probe target, waits for a scene; and the checks it counts and reports.
 */
final class Player {
    final EngineRenderer renderer = new EngineRenderer();
    /** Runs after every frame (a GL error check, a tally). */
    Runnable afterFrame = () -> {};
    private final List<String> failures = new ArrayList<>();
    private int checks = 0;
    private long frames = 0;

    void check(boolean ok, String what) {
        ++checks;
        if (!ok) {
            failures.add(what);
            System.out.println("FAILED: " + what);
        }
    }

    /** Wall time of the last nativeRender call, in nanoseconds. */
    long lastRenderNs = 0;
    /**
     * This thread's CPU time (user and system) in the last nativeRender call,
     * in nanoseconds: what the frame cost, whatever else the machine runs.
     */
    long lastRenderCpuNs = 0;
    private static final java.lang.management.ThreadMXBean threads = java.lang.management.ManagementFactory.getThreadMXBean();

    void frame() {
        long start = System.nanoTime(), startCpu = threads.getCurrentThreadCpuTime();
        renderer.nativeRender();
        lastRenderNs = System.nanoTime() - start;
        lastRenderCpuNs = threads.getCurrentThreadCpuTime() - startCpu;
        ++frames;
        afterFrame.run();
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }

    void tapPixels(float x, float y) {
        renderer.nativeTouchesBegin(0, x, y);
        frame();
        renderer.nativeTouchesEnd(0, x, y);
        frame();
    }

    /** Taps a probe target; false when it is not on screen. */
    boolean tap(String target) {
        float[] p = PlayProbe.target(target);
        if (p == null) return false;
        tapPixels(p[0], p[1]);
        return true;
    }

    /** Runs frames until the scene is the expected one (at most `seconds` of game time). */
    boolean waitFor(String scene, double seconds) {
        for (int i = 0; i < seconds * 60 && !PlayProbe.scene().equals(scene); ++i) frame();
        return PlayProbe.scene().equals(scene);
    }

    long frameCount() { return frames; }

    /** "NAME: N checks, M failed" (and what more there is to say); exits 0 when nothing failed. */
    void finish(String name, String more) {
        System.out.println(name + ": " + checks + " checks, " + failures.size() + " failed" + more);
        System.exit(failures.isEmpty() ? 0 : 1);
    }
}
