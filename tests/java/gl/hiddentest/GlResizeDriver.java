package hiddentest;

import java.awt.image.BufferedImage;
import java.io.File;
import javax.imageio.ImageIO;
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
    /** The seed the reference script gives before it opens Level 1. */
    static final long SEED = 7;
    static final int SPLASH_FRAMES = 30, LEVEL_FRAMES = 31, SETTLE_FRAMES = 300;

    private static final Player player = new Player();
    static {
        player.afterFrame = () -> {
            int[] errors = Egl.glErrors();
            if (errors.length > 0)
                player.check(false, "GL error 0x" + Integer.toHexString(errors[0]) + " after a frame in " + PlayProbe.scene());
        };
    }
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

    /** Surface pixels where the picture shows window point (x, y): the design area stretched over the surface. */
    private static float[] drawnAt(float x, float y) {
        return new float[] {x * w / 480f, (320f - y) * h / 320f};
    }

    /** Taps a probe target where the picture shows it; false when it is not on screen. */
    private static boolean tapDrawn(String target) {
        float[] p = PlayProbe.windowTarget(target);
        if (p == null) return false;
        float[] s = drawnAt(p[0], p[1]);
        player.tapPixels(s[0], s[1]);
        return true;
    }

    /** Mean absolute difference per colour channel and the share of pixels off by more than 40 in any. */
    private static double[] difference(byte[] rgba, BufferedImage reference) {
        double[] sum = new double[3];
        long far = 0;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int ref = reference.getRGB(x, y);
                int i = (y * w + x) * 4;
                boolean off = false;
                for (int c = 0; c < 3; ++c) {
                    int d = Math.abs((rgba[i + c] & 0xff) - ((ref >> (16 - 8 * c)) & 0xff));
                    sum[c] += d;
                    off |= d > 40;
                }
                if (off) ++far;
            }
        }
        double n = (double) w * h;
        return new double[] {sum[0] / n, sum[1] / n, sum[2] / n, far / n};
    }

    private static void compareWithReference(String what, String file) throws Exception {
        File path = new File(new File(referenceDir, w + "x" + h), file);
        BufferedImage reference = ImageIO.read(path);
        player.check(reference != null && reference.getWidth() == w && reference.getHeight() == h,
              path + " is a " + w + " x " + h + " picture");
        byte[] rgba = Egl.readPixels();
        player.check(rgba != null && rgba.length == w * h * 4, what + ": the surface reads back");
        if (reference == null || rgba == null || reference.getWidth() != w || reference.getHeight() != h) return;
        double[] d = difference(rgba, reference);
        String figures = String.format("mean difference %.2f %.2f %.2f, %.3f %% of pixels off by more than 40",
                                       d[0], d[1], d[2], d[3] * 100);
        System.out.println("java gl resize: " + what + " at " + w + "x" + h + ": " + figures);
        player.check(d[0] < 2 && d[1] < 2 && d[2] < 2 && d[3] <= 0.005,
              what + " at " + w + "x" + h + " matches the software renderer's picture: " + figures);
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
        if (args.length != 4) {
            System.out.println("usage: GlResizeDriver LIBEGLHELPER LIBGAME LIBPLAYPROBE REFERENCE_DIR");
            System.exit(2);
        }
        System.load(args[0]);
        referenceDir = args[3];
        w = 1280;
        h = 800;
        if (!Egl.makeCurrent(w, h)) {
            System.out.println("FAILED: no EGL context on the surfaceless platform");
            System.exit(1);
        }
        System.load(args[1]);
        System.load(args[2]);
        PlayProbe.fixedFrameStep();
        EngineRenderer.nativeInit(w, h);
        player.check(PlayProbe.rendererName().contains("Gles"), "a current context gives the GLES renderer");
        player.frames(10);

        // Landscape at another size: the splash as the software renderer
        // draws it there, then its play button and the main screen's PLAY
        // where they are drawn.
        newSurface(1920, 1080);
        player.frames(SPLASH_FRAMES - 10);
        player.check(PlayProbe.scene().equals("SplashActivity"), "the splash stays, got " + PlayProbe.scene());
        compareWithReference("splash", "splash.png");
        float[] play = drawnAt(252, 85);
        player.tapPixels(play[0], play[1]);
        player.check(player.waitFor("MainScreenScene", 3), "the splash's drawn play button leads to the main screen, got "
              + PlayProbe.scene());
        player.frames(30);
        player.check(tapDrawn("mainPlay"), "the main screen shows its PLAY button");
        player.check(player.waitFor("LevelSelectionScene", 4), "a tap on the drawn PLAY leads to the level selection, got "
              + PlayProbe.scene());
        player.frames(5);
        float[] card = PlayProbe.windowTarget("level1");
        player.check(card != null, "the level selection shows level 1");
        if (card != null) {
            float[] s = drawnAt(card[0], card[1]);
            player.renderer.nativeTouchesBegin(0, s[0], s[1]);
            player.frame();
            PlayProbe.seed(SEED);  // the level picks its seven as the touch ends
            player.renderer.nativeTouchesEnd(0, s[0], s[1]);
            player.frame();
        }
        player.check(player.waitFor("Level1Scene", 1), "the drawn level 1 card starts it, got " + PlayProbe.scene());
        player.frames(LEVEL_FRAMES - 1);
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
        player.frames(SETTLE_FRAMES);
        compareWithReference("completed", "completed.png");
        player.check(tapDrawn("completedMenu"), "the completed screen shows its menu button");
        player.check(player.waitFor("LevelSelectionScene", 3), "a tap on the drawn menu button leads to the level selection, got "
              + PlayProbe.scene());
        player.finish("java gl resize", "");
    }
}
