package hiddentest;

import org.lumo.engine.EngineRenderer;

/**
 * A surface of another size after a context loss (a resume in another
 * orientation, multi-window, a fold): the game starts at 1280 x 800, loses its
 * context, comes back at 1920 x 1080 and later, after another loss, at
 * 800 x 1280. At each size the player taps where the picture shows a button
 * or an object (window points stretched over the surface, as the picture is
 * drawn): the taps take effect, and the pictures match the software
 * renderer's at that size (REFERENCE_DIR/WxH/, made by the headless host).
 *
 * Usage: GlResizeDriver LIBEGLHELPER LIBGAME LIBPLAYPROBE REFERENCE_DIR
 */
public final class GlResizeDriver {
    private static final Player player = GlChecks.player();
    private static String referenceDir;
    private static int w, h;

    /** The surface is lost with its context; a new one of w x h comes with the next nativeInit. */
    private static void newSurface(int width, int height) {
        Egl.destroy();
        player.check(Egl.makeCurrent(width, height), "a " + width + " x " + height + " context can be made");
        w = width;
        h = height;
        EngineRenderer.nativeInit(w, h);
    }

    /** Surface pixels where the picture shows window point (x, y). */
    private static float[] drawnAt(float x, float y) {
        return GlChecks.drawnAt(x, y, w, h);
    }

    /** Taps a probe target where the picture shows it; false when it is not on screen. */
    private static boolean tapDrawn(String target) {
        float[] p = PlayProbe.windowTarget(target);
        if (p == null) return false;
        float[] s = drawnAt(p[0], p[1]);
        player.tapPixels(s[0], s[1]);
        return true;
    }

    private static void compareWithReference(String what, String file) throws Exception {
        GlChecks.compareWithReference(player, what, referenceDir, file, w, h);
    }

    /** Finds the listed objects where the picture shows them (at most `most`); returns the finds. */
    private static int findObjects(int most) {
        int found = 0;
        for (int i = 0; i < 60 * 60 && found < most && !PlayProbe.scene().equals("LevelCompletedScene"); ++i) {
            float[] home = PlayProbe.windowTarget("listedObject");
            if (home != null) {
                tapDrawn("listedObject");
                player.frames(4);
                float[] now = PlayProbe.windowTarget("listedObject");
                player.check(now == null || now[0] != home[0] || now[1] != home[1],
                      "a tap where the listed object is drawn at " + w + "x" + h + " finds it (window point "
                      + home[0] + ", " + home[1] + ")");
                ++found;
            } else {
                player.frames(4);
            }
        }
        return found;
    }

    public static void main(String[] args) throws Exception {
        w = 1280;
        h = 800;
        GlChecks.start(args, "GlResizeDriver", w, h);
        referenceDir = args[3];
        EngineRenderer.nativeInit(w, h);
        player.check(PlayProbe.rendererName().contains("Gles"), "a current context gives the GLES renderer");
        player.frames(10);

        // Landscape at another size: the splash as the software renderer
        // draws it there, then its play button and the main screen's PLAY
        // where they are drawn.
        newSurface(1920, 1080);
        player.frames(GlChecks.SPLASH_FRAMES - 10);
        player.check(PlayProbe.scene().equals("SplashActivity"), "the splash stays, got " + PlayProbe.scene());
        compareWithReference("splash", "splash.png");
        GlChecks.playToLevelOne(player, GlResizeDriver::drawnAt);
        compareWithReference("level 1", "level1.png");
        final int scoreBefore = PlayProbe.globals()[0];
        player.check(findObjects(3) == 3, "three objects found where they are drawn at " + w + "x" + h);

        // Portrait, after another loss: the rest of the level, then the
        // completed screen as the software renderer draws it there.
        newSurface(800, 1280);
        player.frame();
        player.check(PlayProbe.scene().equals("Level1Scene"), "the level goes on at " + w + "x" + h);
        findObjects(15);
        player.check(PlayProbe.scene().equals("LevelCompletedScene"), "the finds at " + w + "x" + h + " win the level, got "
              + PlayProbe.scene());
        player.check(PlayProbe.globals()[0] == scoreBefore + 150, "fifteen finds scored 150: " + scoreBefore + " -> "
              + PlayProbe.globals()[0]);
        player.frames(GlChecks.SETTLE_FRAMES);
        compareWithReference("completed", "completed.png");
        player.check(tapDrawn("completedMenu"), "the completed screen shows its menu button");
        player.check(player.waitFor("LevelSelectionScene", 3), "a tap on the drawn menu button leads to the level selection, got "
              + PlayProbe.scene());
        player.finish("java gl resize", "");
    }
}
