package hiddentest;

import org.lumo.engine.EngineRenderer;

/**
 * Level 1 played from Java with an OpenGL ES 2.0 context current on the thread
 * that calls the natives, as on a phone's GL thread: the splash, the level at
 * its start and the completed screen are read back from the surface and
 * compared with the software renderer's pictures of the same states (made by
 * the headless host). Then the context is destroyed and a new one made, as
 * when Android takes the surface away: after nativeInit the next frame shows
 * the same picture, with no GL error; the same context handed again keeps it.
 *
 * Usage: GlPlayDriver LIBEGLHELPER LIBGAME LIBPLAYPROBE REFERENCE_DIR
 * (REFERENCE_DIR/1280x800 holds splash.png, level1.png and completed.png.)
 */
public final class GlPlayDriver {
    static final int W = 1280, H = 800;
    private static final Player player = GlChecks.player();
    private static String referenceDir;

    private static void compareWithReference(String what, String file) throws Exception {
        GlChecks.compareWithReference(player, what, referenceDir, file, W, H);
    }

    private static void compareWith(String what, byte[] picture) throws Exception {
        GlChecks.compare(player, what, Egl.readPixels(), GlChecks.toImage(picture, W, H), W, H);
    }

    public static void main(String[] args) throws Exception {
        GlChecks.start(args, "GlPlayDriver", W, H);
        referenceDir = args[3];
        final long firstContext = Egl.currentContext();

        EngineRenderer.nativeInit(W, H);
        player.check(PlayProbe.rendererName().contains("Gles"), "a current context gives the GLES renderer, got "
              + PlayProbe.rendererName());
        player.frames(GlChecks.SPLASH_FRAMES);
        player.check(PlayProbe.scene().equals("SplashActivity"), "splash first, got " + PlayProbe.scene());
        compareWithReference("splash", "splash.png");

        GlChecks.playToLevelOne(player, (x, y) -> GlChecks.drawnAt(x, y, W, H));
        compareWithReference("level 1", "level1.png");

        int taps = 0;
        for (int i = 0; i < 60 * 60 && !PlayProbe.scene().equals("LevelCompletedScene"); ++i) {
            if (player.tap("listedObject")) ++taps;
            player.frames(4);
        }
        player.check(PlayProbe.scene().equals("LevelCompletedScene"), "the fifteenth find leads to the completed screen, got "
              + PlayProbe.scene());
        player.check(taps == 15, "fifteen taps found fifteen objects, got " + taps);
        player.frames(GlChecks.SETTLE_FRAMES);
        compareWithReference("completed", "completed.png");
        byte[] beforeLoss = Egl.readPixels();

        // The same context handed again keeps everything.
        EngineRenderer.nativeInit(W, H);
        player.frame();
        player.check(PlayProbe.scene().equals("LevelCompletedScene"), "a further nativeInit keeps the screen");
        compareWith("same context again", beforeLoss);

        // The surface and its context die; a new one comes with the next nativeInit.
        Egl.destroy();
        player.check(Egl.makeCurrent(W, H), "a second context can be made");
        System.out.println("java gl: contexts " + Long.toHexString(firstContext) + " then "
                           + Long.toHexString(Egl.currentContext()));
        EngineRenderer.nativeInit(W, H);
        player.frame();
        player.check(PlayProbe.scene().equals("LevelCompletedScene"), "the new context keeps the screen");
        compareWith("after context loss", beforeLoss);
        player.frames(10);
        compareWith("ten frames after context loss", beforeLoss);

        player.finish("java gl", "");
    }
}
