package hiddentest;

import java.awt.image.BufferedImage;
import java.io.File;
import javax.imageio.ImageIO;

/**
 * What the GL drivers share: a player whose every frame must leave no GL
 * error, the comparison of the surface with the software renderer's picture
 * of the same state, and the way from the splash to Level 1.
 */
final class GlChecks {
    private GlChecks() {}

    /** The seed the reference scripts give before they open Level 1. */
    static final long SEED = 7;
    /** Frames drawn in each state before it is read back (the reference scripts' counts). */
    static final int SPLASH_FRAMES = 30, LEVEL_FRAMES = 31, SETTLE_FRAMES = 300;

    /** A player that fails a check whenever a frame leaves a GL error behind. */
    static Player player() {
        Player player = new Player();
        player.afterFrame = () -> {
            int[] errors = Egl.glErrors();
            if (errors.length > 0)
                player.check(false, "GL error 0x" + Integer.toHexString(errors[0]) + " after a frame in " + PlayProbe.scene());
        };
        return player;
    }

    /** Loads the EGL helper, makes a w x h context current, then loads the game and its probe. */
    static void start(String[] args, String usage, int w, int h) {
        if (args.length != 4) {
            System.out.println("usage: " + usage + " LIBEGLHELPER LIBGAME LIBPLAYPROBE REFERENCE_DIR");
            System.exit(2);
        }
        System.load(args[0]);
        if (!Egl.makeCurrent(w, h)) {
            System.out.println("FAILED: no EGL context on the surfaceless platform");
            System.exit(1);
        }
        System.load(args[1]);
        System.load(args[2]);
        PlayProbe.fixedFrameStep();
    }

    /** Mean absolute difference per colour channel and the share of pixels off by more than 40 in any. */
    static double[] difference(byte[] rgba, BufferedImage reference, int w, int h) {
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

    static BufferedImage toImage(byte[] rgba, int w, int h) {
        BufferedImage image = new BufferedImage(w, h, BufferedImage.TYPE_INT_ARGB);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int i = (y * w + x) * 4;
                image.setRGB(x, y, (0xff << 24) | ((rgba[i] & 0xff) << 16) | ((rgba[i + 1] & 0xff) << 8) | (rgba[i + 2] & 0xff));
            }
        }
        return image;
    }

    /**
     * Compares the w x h surface pixels with a picture (mean below 2 of 255 per
     * channel, at most 0.5 % of pixels off by more than 40); on a mismatch saves
     * what GL drew in the working directory.
     */
    static void compare(Player player, String what, byte[] rgba, BufferedImage reference, int w, int h) throws Exception {
        player.check(rgba != null && rgba.length == w * h * 4, what + ": the surface reads back");
        player.check(reference != null && reference.getWidth() == w && reference.getHeight() == h,
                     what + ": the reference is a " + w + " x " + h + " picture");
        if (rgba == null || rgba.length != w * h * 4 || reference == null || reference.getWidth() != w
            || reference.getHeight() != h)
            return;
        double[] d = difference(rgba, reference, w, h);
        String figures = String.format("mean difference %.2f %.2f %.2f, %.3f %% of pixels off by more than 40",
                                       d[0], d[1], d[2], d[3] * 100);
        System.out.println("java gl: " + what + " at " + w + "x" + h + ": " + figures);
        boolean ok = d[0] < 2 && d[1] < 2 && d[2] < 2 && d[3] <= 0.005;
        player.check(ok, what + " at " + w + "x" + h + " matches the software renderer's picture: " + figures);
        if (!ok) {
            File out = new File("java_gl_" + what.replace(' ', '_') + ".png");
            ImageIO.write(toImage(rgba, w, h), "png", out);
            System.out.println("java gl: GL picture saved as " + out.getAbsolutePath());
        }
    }

    /** Compares the surface with REFERENCE_DIR/WxH/file, the headless host's picture at the surface's size. */
    static void compareWithReference(Player player, String what, String referenceDir, String file, int w, int h)
        throws Exception {
        BufferedImage reference = ImageIO.read(new File(new File(referenceDir, w + "x" + h), file));
        compare(player, what, Egl.readPixels(), reference, w, h);
    }

    /**
     * Splash -> main screen -> level selection -> Level 1, tapping each at the
     * surface pixels `at` gives for a window point (480 x 320, origin bottom
     * left); the level's pick of seven is seeded as the card's touch ends.
     */
    static void playToLevelOne(Player player, java.util.function.BiFunction<Float, Float, float[]> at) {
        float[] play = at.apply(252f, 85f);  // the splash's play button
        player.tapPixels(play[0], play[1]);
        player.check(player.waitFor("MainScreenScene", 3), "the splash's play leads to the main screen, got " + PlayProbe.scene());
        player.frames(30);
        float[] mainPlay = PlayProbe.windowTarget("mainPlay");
        player.check(mainPlay != null, "the main screen shows its PLAY button");
        if (mainPlay != null) {
            float[] s = at.apply(mainPlay[0], mainPlay[1]);
            player.tapPixels(s[0], s[1]);
        }
        player.check(player.waitFor("LevelSelectionScene", 4), "PLAY leads to the level selection, got " + PlayProbe.scene());
        player.frames(5);
        float[] card = PlayProbe.windowTarget("level1");
        player.check(card != null, "the level selection shows level 1");
        if (card != null) {
            float[] s = at.apply(card[0], card[1]);
            player.renderer.nativeTouchesBegin(0, s[0], s[1]);
            player.frame();
            PlayProbe.seed(SEED);
            player.renderer.nativeTouchesEnd(0, s[0], s[1]);
            player.frame();
        }
        player.check(player.waitFor("Level1Scene", 1), "the level 1 card starts it, got " + PlayProbe.scene());
        player.frames(LEVEL_FRAMES - 1);
    }

    /** Surface pixels where a w x h surface shows window point (x, y): the design area stretched over it. */
    static float[] drawnAt(float x, float y, int w, int h) {
        return new float[] {x * w / 480f, (320f - y) * h / 320f};
    }
}
