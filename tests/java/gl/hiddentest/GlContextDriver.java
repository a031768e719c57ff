package hiddentest;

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

    private static final Player player = GlChecks.player();
    private static String referenceDir;

    private static void compare(String what, String file) throws Exception {
        GlChecks.compareWithReference(player, what, referenceDir, file, W, H);
    }

    public static void main(String[] args) throws Exception {
        GlChecks.start(args, "GlContextDriver", W, H);
        referenceDir = args[3];
        final long address = Egl.currentContext();
        EngineRenderer renderer = player.renderer;

        EngineRenderer.nativeInit(W, H);
        player.frames(GlChecks.SPLASH_FRAMES);
        GlChecks.playToLevelOne(player, (x, y) -> GlChecks.drawnAt(x, y, W, H));
        compare("level 1", "level1.png");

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
                compare("frame " + f + " after resume " + resume, "resume" + resume + "-" + f + ".png");
            }
            player.frames(30);
            compare("30 frames later, resume " + resume, "resume" + resume + "-later.png");
        }
        player.check(PlayProbe.scene().equals("Level1Scene"), "level 1 runs on, got " + PlayProbe.scene());
        player.finish("java gl context", "");
    }
}
