package hiddentest;

import java.io.File;
import java.nio.file.Files;
import java.util.Random;
import javax.imageio.ImageIO;
import java.awt.image.BufferedImage;
import org.brambleton.hidden.AndroidJNI;
import org.lumo.engine.EngineHelper;
import org.lumo.engine.EngineRenderer;

/**
 * A seeded random session of more than two minutes of game time, recorded:
 * through the natives on a thread with an EGL context, with a phone's jittery
 * frame clock, taps where the game shows things and anywhere, drags, back
 * keys, pauses, callbacks from another Java thread, and once a context loss
 * with a new surface size. The screen is read back at three frames
 * (WORK/jvm_N.png). At the end the app pauses (settings and session.txt are
 * stored) and the state is printed ("final KEY VALUE" lines) for the replay to
 * be held against.
 *
 * Usage: ReplayDriver LIBEGLHELPER LIBGAME LIBPLAYPROBE WORK SEED
 *        ReplayDriver compare A.png B.png   (mean difference per channel below 2 of 255)
 */
public final class ReplayDriver {
    private static final Player player = new Player();
    private static final double SESSION_SECONDS = 130;
    private static long clockNanos = 1_000_000_000L;
    private static Random random;
    private static int w = 1280, h = 800;

    private static void randomTap() {
        player.tapPixels(random.nextFloat() * w, random.nextFloat() * h);
    }

    private static void drag() {
        float x = random.nextFloat() * w, y = random.nextFloat() * h;
        player.renderer.nativeTouchesBegin(0, x, y);
        for (int i = 0; i < 6; ++i) {
            x += (random.nextFloat() - 0.5f) * 120;
            player.renderer.nativeTouchesMove(0, x, y);
            player.frame();
        }
        player.renderer.nativeTouchesEnd(0, x, y);
        player.frame();
    }

    /** Callbacks from another Java thread: handed over to the next frame. */
    private static void callbacks() throws InterruptedException {
        final int percent = random.nextInt(30);
        final int kind = random.nextInt(3);
        Thread t = new Thread(() -> {
            AndroidJNI.ScaleMyView(percent + "%");
            if (kind == 0) AndroidJNI.isAdColonyAdAvailable();
            else if (kind == 1) AndroidJNI.AdColonyVideoShown();
            else AndroidJNI.saveShareCallback();
        });
        t.start();
        t.join();
    }

    /** The app leaves the screen and comes back; with `resize`, its context dies and the surface comes at a new size. */
    private static void pauseAndResume(boolean resize) {
        player.renderer.nativeOnPause();
        clockNanos += 3_000_000_000L;  // time in the background is no frame time
        if (resize) {
            Egl.destroy();
            w = 800;
            h = 1280;
            player.check(Egl.makeCurrent(w, h), "a " + w + " x " + h + " context can be made");
            EngineRenderer.nativeInit(w, h);
        }
        player.renderer.nativeOnResume();
    }

    /** One step of play, chosen by what the screen shows. */
    private static void step() throws InterruptedException {
        final String scene = PlayProbe.scene();
        final int roll = random.nextInt(100);
        if (roll < 3) {
            pauseAndResume(false);
        } else if (roll < 7) {
            callbacks();
        } else if (roll < 10) {
            randomTap();
        } else if (roll < 12) {
            drag();
        } else if (roll < 14 && !scene.equals("SplashActivity") && !scene.equals("MainScreenScene")) {
            player.renderer.nativeOnBackKey();
        } else if (scene.equals("SplashActivity")) {
            player.tap("splashPlay");
        } else if (scene.equals("MainScreenScene")) {
            player.tap("mainPlay");
        } else if (scene.equals("LevelSelectionScene")) {
            player.tap("level1");
        } else if (scene.equals("Level1Scene")) {
            if (PlayProbe.pauseOpen()) player.renderer.nativeOnBackKey();
            else if (roll < 20) player.tap("pause");
            else if (roll < 80) player.tap("listedObject");
            else randomTap();
        } else if (scene.equals("LevelCompletedScene")) {
            player.tap("completedMenu");
        } else {
            randomTap();
        }
        player.frames(1 + random.nextInt(20));
    }

    private static void shot(int index, String work) throws Exception {
        byte[] rgba = Egl.readPixels();
        player.check(rgba != null && rgba.length == w * h * 4, "the surface reads back at frame " + player.frameCount());
        if (rgba == null) return;
        File out = new File(work, "jvm_" + index + ".png");
        ImageIO.write(GlChecks.toImage(rgba, w, h), "png", out);
        System.out.println("shot " + player.frameCount() + " " + out.getName());
    }

    private static int compare(String a, String b) throws Exception {
        BufferedImage x = ImageIO.read(new File(a)), y = ImageIO.read(new File(b));
        if (x == null || y == null || x.getWidth() != y.getWidth() || x.getHeight() != y.getHeight()) {
            System.out.println("FAILED: " + a + " and " + b + " are not pictures of one size");
            return 1;
        }
        double[] sum = new double[3];
        for (int j = 0; j < x.getHeight(); ++j)
            for (int i = 0; i < x.getWidth(); ++i) {
                int p = x.getRGB(i, j), q = y.getRGB(i, j);
                for (int c = 0; c < 3; ++c) sum[c] += Math.abs(((p >> (16 - 8 * c)) & 0xff) - ((q >> (16 - 8 * c)) & 0xff));
            }
        double n = (double) x.getWidth() * x.getHeight();
        String figures = String.format("mean difference %.2f %.2f %.2f", sum[0] / n, sum[1] / n, sum[2] / n);
        boolean ok = sum[0] / n < 2 && sum[1] / n < 2 && sum[2] / n < 2;
        System.out.println((ok ? "" : "FAILED: ") + new File(a).getName() + " against " + new File(b).getName() + " at "
                           + x.getWidth() + "x" + x.getHeight() + ": " + figures);
        return ok ? 0 : 1;
    }

    public static void main(String[] args) throws Exception {
        if (args.length == 3 && args[0].equals("compare")) System.exit(compare(args[1], args[2]));
        if (args.length != 5) {
            System.out.println("usage: ReplayDriver LIBEGLHELPER LIBGAME LIBPLAYPROBE WORK SEED | compare A B");
            System.exit(2);
        }
        final String work = args[3];
        random = new Random(Long.parseLong(args[4]));
        // The context, the game and its probe as the GL drivers load them; then a clock of this driver's.
        GlChecks.start(java.util.Arrays.copyOf(args, 4), "ReplayDriver", w, h);
        PlayProbe.injectClock();
        // A phone's display: about 60 frames a second, with jitter.
        player.afterFrame = () -> {
            clockNanos += 16_666_667L + random.nextInt(2_000_001) - 1_000_000;
            PlayProbe.setClock(clockNanos);
        };
        PlayProbe.setClock(clockNanos);

        EngineHelper.nativeRecordSession(true);
        File writable = new File(work, "writable");
        writable.mkdirs();
        EngineHelper.nativeSetWritablePath(writable.getAbsolutePath());
        EngineRenderer.nativeInit(w, h);
        player.check(PlayProbe.rendererName().contains("Gles"), "a current context gives the GLES renderer");

        final int[] shotAt = {900, 4200};
        int shots = 0;
        boolean resized = false;
        while (PlayProbe.gameTime() < SESSION_SECONDS) {
            step();
            if (!resized && PlayProbe.gameTime() > 60) {
                resized = true;
                pauseAndResume(true);
                player.frames(5);
            }
            if (shots < 2 && player.frameCount() >= shotAt[shots]) shot(shots++, work);
        }
        player.frames(120);  // settles
        shot(shots++, work);
        player.check(resized, "the session met a context loss and a new surface size");
        System.out.println("session: " + player.frameCount() + " frames, " + String.format("%.1f", PlayProbe.gameTime())
                           + " s of game time");

        player.renderer.nativeOnPause();
        int[] g = PlayProbe.globals();
        System.out.println("final scene " + PlayProbe.scene());
        System.out.println("final stack " + PlayProbe.stackDepth());
        System.out.println("final score_global " + g[0]);
        System.out.println("final hint_global " + g[1]);
        System.out.println("final level " + g[2]);
        System.out.println("final timer " + PlayProbe.timerText());
        File settings = new File(writable, "settings.txt");
        player.check(settings.isFile(), "the pause stored the settings");
        File record = new File(writable, "session.txt");
        player.check(record.isFile() && record.length() > 0, "the pause stored the session record");
        player.check(record.length() <= 1024 * 1024, "the record is within 1 MiB: " + record.length());
        if (record.isFile())
            player.check(Files.readAllLines(record.toPath()).stream().noneMatch(l -> l.contains("earlier frames and")),
                         "the record keeps the whole session, from the launch");
        System.out.println("record " + record.length() + " bytes");
        if (settings.isFile())
            for (String line : Files.readAllLines(settings.toPath())) System.out.println("final setting " + line);
        player.finish("java replay (record)", "");
    }
}
