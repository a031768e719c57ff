package hiddentest;

import java.awt.image.BufferedImage;
import java.io.File;
import javax.imageio.ImageIO;
import org.lumo.engine.EngineRenderer;

/**
 * A level paused and resumed three times from Java, each time with the GL
 * context destroyed and a new one made, as Android does when the app goes to
 * the background; run with a shim that gives every new context the old one's
 * address (tests/gles/shims/SameContextShim.cpp), as a phone's GLSurfaceView
 * may. After each nativeInit every frame compared matches the software
 * renderer's picture of the same state (made by the headless host with
 * context.script), with no GL error.
 *
 * Usage: GlContextDriver LIBEGLHELPER LIBGAME LIBPLAYPROBE REFERENCE_DIR
 */
public final class GlContextDriver {
    static final int W = GlPlayDriver.W, H = GlPlayDriver.H;
    static final int RESUMES = 3;
    /** Frames compared after each resume, one by one (context.script's screenshots). */
    static final int COMPARED_FRAMES = 5;

    private static final Player player = new Player();
    static {
        player.afterFrame = () -> {
            int[] errors = Egl.glErrors();
            if (errors.length > 0)
                player.check(false, "GL error 0x" + Integer.toHexString(errors[0]) + " after a frame in " + PlayProbe.scene());
        };
    }

    private static void compare(String what, String file, String referenceDir) throws Exception {
        BufferedImage reference = ImageIO.read(new File(referenceDir, file));
        byte[] rgba = Egl.readPixels();
        player.check(reference != null && rgba != null && rgba.length == W * H * 4, what + ": both pictures read");
        if (reference == null || rgba == null) return;
        double[] d = GlPlayDriver.difference(rgba, reference);
        String figures = String.format("mean difference %.2f %.2f %.2f, %.3f %% of pixels off by more than 40",
                                       d[0], d[1], d[2], d[3] * 100);
        boolean ok = d[0] < 2 && d[1] < 2 && d[2] < 2 && d[3] <= 0.005;
        if (!ok) ImageIO.write(GlPlayDriver.toImage(rgba), "png", new File("java_gl_" + file));
        player.check(ok, what + " matches the software renderer's picture: " + figures);
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 4) {
            System.out.println("usage: GlContextDriver LIBEGLHELPER LIBGAME LIBPLAYPROBE REFERENCE_DIR");
            System.exit(2);
        }
        System.load(args[0]);
        String referenceDir = args[3];
        if (!Egl.makeCurrent(W, H)) {
            System.out.println("FAILED: no EGL context on the surfaceless platform");
            System.exit(1);
        }
        System.load(args[1]);
        System.load(args[2]);
        PlayProbe.fixedFrameStep();
        final long address = Egl.currentContext();
        EngineRenderer renderer = player.renderer;

        // Splash -> main screen -> level selection -> level 1, as GlPlayDriver.
        EngineRenderer.nativeInit(W, H);
        player.frames(GlPlayDriver.SPLASH_FRAMES);
        player.tapPixels(252f * W / 480f, (320f - 85f) * H / 320f);
        player.check(player.waitFor("MainScreenScene", 3), "the splash's play leads to the main screen");
        player.frames(30);
        player.check(player.tap("mainPlay"), "the main screen shows its play button");
        player.check(player.waitFor("LevelSelectionScene", 4), "play leads to the level selection");
        player.frames(5);
        float[] card = PlayProbe.target("level1");
        player.check(card != null, "the level selection shows level 1");
        if (card != null) {
            renderer.nativeTouchesBegin(0, card[0], card[1]);
            player.frame();
            PlayProbe.seed(GlPlayDriver.SEED);
            renderer.nativeTouchesEnd(0, card[0], card[1]);
            player.frame();
        }
        player.check(player.waitFor("Level1Scene", 1), "level 1 starts, got " + PlayProbe.scene());
        player.frames(GlPlayDriver.LEVEL_FRAMES - 1);
        compare("level 1", "level1.png", referenceDir);

        for (int resume = 1; resume <= RESUMES; ++resume) {
            renderer.nativeOnPause();
            Egl.destroy();
            player.check(Egl.makeCurrent(W, H), "context " + (resume + 1) + " can be made");
            player.check(Egl.currentContext() == address, "context " + (resume + 1) + " has the first one's address "
                         + Long.toHexString(address) + " (the shim is preloaded), got "
                         + Long.toHexString(Egl.currentContext()));
            EngineRenderer.nativeInit(W, H);
            renderer.nativeOnResume();
            for (int f = 1; f <= COMPARED_FRAMES; ++f) {
                player.frame();
                compare("frame " + f + " after resume " + resume, "resume" + resume + "-" + f + ".png", referenceDir);
            }
            player.frames(30);
            compare("30 frames later, resume " + resume, "resume" + resume + "-later.png", referenceDir);
        }
        player.check(PlayProbe.scene().equals("Level1Scene"), "level 1 runs on, got " + PlayProbe.scene());
        player.finish("java gl context", "");
    }
}
