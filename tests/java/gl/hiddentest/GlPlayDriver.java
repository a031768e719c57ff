package hiddentest;

import java.awt.image.BufferedImage;
import java.io.File;
import javax.imageio.ImageIO;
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
 * (REFERENCE_DIR holds splash.png, level1.png and completed.png.)
 */
public final class GlPlayDriver {
    static final int W = 1280, H = 800;
    /** The seed the reference script gives before it opens Level 1. */
    static final long SEED = 7;
    /** Frames drawn in each state before it is read back (the reference script's counts). */
    static final int SPLASH_FRAMES = 30, LEVEL_FRAMES = 31, SETTLE_FRAMES = 300;

    private static final Player player = new Player();
    static {
        // No frame may leave a GL error behind.
        player.afterFrame = () -> {
            int[] errors = Egl.glErrors();
            if (errors.length > 0)
                player.check(false, "GL error 0x" + Integer.toHexString(errors[0]) + " after a frame in " + PlayProbe.scene());
        };
    }
    private static String referenceDir;

    /** Mean absolute difference per colour channel and the share of pixels off by more than 40 in any. */
    static double[] difference(byte[] rgba, BufferedImage reference) {
        double[] sum = new double[3];
        long far = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                int ref = reference.getRGB(x, y);
                int i = (y * W + x) * 4;
                boolean off = false;
                for (int c = 0; c < 3; ++c) {
                    int got = rgba[i + c] & 0xff;
                    int want = (ref >> (16 - 8 * c)) & 0xff;
                    int d = Math.abs(got - want);
                    sum[c] += d;
                    off |= d > 40;
                }
                if (off) ++far;
            }
        }
        double n = (double) W * H;
        return new double[] {sum[0] / n, sum[1] / n, sum[2] / n, far / n};
    }

    static BufferedImage toImage(byte[] rgba) {
        BufferedImage image = new BufferedImage(W, H, BufferedImage.TYPE_INT_ARGB);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                int i = (y * W + x) * 4;
                image.setRGB(x, y, (0xff << 24) | ((rgba[i] & 0xff) << 16) | ((rgba[i + 1] & 0xff) << 8) | (rgba[i + 2] & 0xff));
            }
        }
        return image;
    }

    /** Compares the surface with a picture; on a mismatch saves what GL drew beside the reference. */
    private static void compare(String what, byte[] rgba, BufferedImage reference) throws Exception {
        player.check(rgba != null && rgba.length == W * H * 4, what + ": the surface reads back");
        if (rgba == null || reference == null) return;
        double[] d = difference(rgba, reference);
        String figures = String.format("mean difference %.2f %.2f %.2f, %.3f %% of pixels off by more than 40",
                                       d[0], d[1], d[2], d[3] * 100);
        System.out.println("java gl: " + what + ": " + figures);
        boolean ok = d[0] < 2 && d[1] < 2 && d[2] < 2 && d[3] <= 0.005;
        player.check(ok, what + " matches the software renderer's picture: " + figures);
        if (!ok) {
            File out = new File("java_gl_" + what.replace(' ', '_') + ".png");
            ImageIO.write(toImage(rgba), "png", out);
            System.out.println("java gl: GL picture saved as " + out.getAbsolutePath());
        }
    }

    private static void compareWithReference(String what, String file) throws Exception {
        BufferedImage reference = ImageIO.read(new File(referenceDir, file));
        player.check(reference != null && reference.getWidth() == W && reference.getHeight() == H,
              "reference " + file + " is a " + W + " x " + H + " picture");
        compare(what, Egl.readPixels(), reference);
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 4) {
            System.out.println("usage: GlPlayDriver LIBEGLHELPER LIBGAME LIBPLAYPROBE REFERENCE_DIR");
            System.exit(2);
        }
        System.load(args[0]);
        referenceDir = args[3];
        if (!Egl.makeCurrent(W, H)) {
            System.out.println("FAILED: no EGL context on the surfaceless platform");
            System.exit(1);
        }
        System.load(args[1]);
        System.load(args[2]);
        PlayProbe.fixedFrameStep();
        final long firstContext = Egl.currentContext();

        EngineRenderer.nativeInit(W, H);
        player.check(PlayProbe.rendererName().contains("Gles"), "a current context gives the GLES renderer, got "
              + PlayProbe.rendererName());
        player.frames(SPLASH_FRAMES);
        player.check(PlayProbe.scene().equals("SplashActivity"), "splash first, got " + PlayProbe.scene());
        compareWithReference("splash", "splash.png");

        // Splash -> main screen -> level selection -> level 1 (window point
        // (252, 85) is the splash's play button).
        player.tapPixels(252f * W / 480f, (320f - 85f) * H / 320f);
        player.check(player.waitFor("MainScreenScene", 3), "the splash's play leads to the main screen, got " + PlayProbe.scene());
        player.frames(30);
        player.check(player.tap("mainPlay"), "the main screen shows its play button");
        player.check(player.waitFor("LevelSelectionScene", 4), "play leads to the level selection, got " + PlayProbe.scene());
        player.frames(5);
        float[] card = PlayProbe.target("level1");
        player.check(card != null, "the level selection shows level 1");
        if (card != null) {
            player.renderer.nativeTouchesBegin(0, card[0], card[1]);
            player.frame();
            PlayProbe.seed(SEED);  // the level picks its seven as the touch ends
            player.renderer.nativeTouchesEnd(0, card[0], card[1]);
            player.frame();
        }
        player.check(player.waitFor("Level1Scene", 1), "level 1 starts, got " + PlayProbe.scene());
        player.frames(LEVEL_FRAMES - 1);
        compareWithReference("level 1", "level1.png");

        int taps = 0;
        for (int i = 0; i < 60 * 60 && !PlayProbe.scene().equals("LevelCompletedScene"); ++i) {
            if (player.tap("listedObject")) ++taps;
            player.frames(4);
        }
        player.check(PlayProbe.scene().equals("LevelCompletedScene"), "the fifteenth find leads to the completed screen, got "
              + PlayProbe.scene());
        player.check(taps == 15, "fifteen taps found fifteen objects, got " + taps);
        player.frames(SETTLE_FRAMES);
        compareWithReference("completed", "completed.png");
        byte[] beforeLoss = Egl.readPixels();

        // The same context handed again keeps everything.
        EngineRenderer.nativeInit(W, H);
        player.frame();
        player.check(PlayProbe.scene().equals("LevelCompletedScene"), "a further nativeInit keeps the screen");
        compare("same context again", Egl.readPixels(), toImage(beforeLoss));

        // The surface and its context die; a new one comes with the next nativeInit.
        Egl.destroy();
        player.check(Egl.makeCurrent(W, H), "a second context can be made");
        System.out.println("java gl: contexts " + Long.toHexString(firstContext) + " then "
                           + Long.toHexString(Egl.currentContext()));
        EngineRenderer.nativeInit(W, H);
        player.frame();
        player.check(PlayProbe.scene().equals("LevelCompletedScene"), "the new context keeps the screen");
        compare("after context loss", Egl.readPixels(), toImage(beforeLoss));
        player.frames(10);
        compare("ten frames after context loss", Egl.readPixels(), toImage(beforeLoss));

        player.finish("java gl", "");
    }
}
