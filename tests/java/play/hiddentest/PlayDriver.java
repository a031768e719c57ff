package hiddentest;

import org.brambleton.hidden.AndroidJNI;
import org.lumo.engine.EngineRenderer;

/**
 * A whole level played from Java, as the app's GL thread drives the game:
 * frames, touches in surface pixels and the back key through the engine's
 * natives on EngineRenderer, from the splash screen through the main screen
 * and the level selection into level 1, with a pause closed by the back key,
 * every object found, the completed screen and back to the selection. Meanwhile
 * a second Java thread delivers 10,000 AndroidJNI callbacks; each must take
 * effect once, in order, on the GL thread.
 *
 * Usage: PlayDriver LIBGAME LIBPLAYPROBE
 */
public final class PlayDriver {
    private static final int CALLBACKS = 10000;
    private static final Player player = new Player();

    private static String randomText(java.util.Random random, int n) {
        switch (n % 6) {
            case 0: return null;
            case 1: return "";
            case 2: {  // very long
                StringBuilder b = new StringBuilder();
                for (int i = 0, len = 50000 + random.nextInt(150000); i < len; ++i) b.append((char) ('0' + random.nextInt(10)));
                return b.toString();
            }
            case 3: return " \t-" + random.nextInt(5000) + "x";
            default: {  // any UTF-16 units, digits and white space among them
                StringBuilder b = new StringBuilder();
                for (int i = 0, len = random.nextInt(40); i < len; ++i) {
                    int kind = random.nextInt(5);
                    if (kind == 0) b.append((char) ('0' + random.nextInt(10)));
                    else if (kind == 1) b.append(" \t\n+-".charAt(random.nextInt(5)));
                    else b.append((char) random.nextInt(0x10000));
                }
                return b.toString();
            }
        }
    }

    /** White space, a sign, ASCII digits; no digits give 0; clamped to int. */
    private static float leadingNumber(String text) {
        if (text == null) return 0;
        int i = 0;
        while (i < text.length() && (text.charAt(i) == ' ' || (text.charAt(i) >= '\t' && text.charAt(i) <= '\r'))) ++i;
        boolean negative = false;
        if (i < text.length() && (text.charAt(i) == '+' || text.charAt(i) == '-')) negative = text.charAt(i++) == '-';
        long value = 0;
        for (; i < text.length() && text.charAt(i) >= '0' && text.charAt(i) <= '9'; ++i)
            value = Math.min(value * 10 + (text.charAt(i) - '0'), 1L << 31);
        if (negative) value = -value;
        return (float) Math.max(Integer.MIN_VALUE, Math.min(Integer.MAX_VALUE, value));
    }

    private static String describe(String text) {
        if (text == null) return "null";
        StringBuilder b = new StringBuilder("\"");
        for (int i = 0; i < Math.min(text.length(), 24); ++i) b.append(String.format("\\u%04x", (int) text.charAt(i)));
        return b.append(text.length() > 24 ? "...\" (" + text.length() + " chars)" : "\"").toString();
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 2) {
            System.out.println("usage: PlayDriver LIBGAME LIBPLAYPROBE");
            System.exit(2);
        }
        System.load(args[0]);
        System.load(args[1]);
        PlayProbe.startCapture();
        PlayProbe.fixedFrameStep();

        EngineRenderer.nativeInit(1280, 800);
        player.check(PlayProbe.rendererName().equals("engine::NullRenderer"),
              "with no current GL context the null renderer draws, got " + PlayProbe.rendererName());
        player.frame();
        player.check(PlayProbe.scene().equals("SplashActivity"), "splash first, got " + PlayProbe.scene());
        final int[] start = PlayProbe.globals();

        // The other thread starts with the play: callbacks in a fixed cycle.
        final int[] sent = {0};
        Thread java = new Thread(() -> {
            for (int i = 1; i <= CALLBACKS; ++i) {
                switch (i % 4) {
                    case 0: AndroidJNI.ScaleMyView(Integer.toString(90 + i % 11)); break;
                    case 1: AndroidJNI.saveShareCallback(); break;
                    case 2: AndroidJNI.isAdColonyAdAvailable(); break;
                    default: AndroidJNI.AdColonyVideoShown(); break;
                }
                sent[0] = i;
                if (i % 25 == 0) Thread.yield();
            }
        }, "java-callbacks");
        java.start();

        // Splash -> main screen -> level selection -> level 1 (window point
        // (252, 85) is the splash's play button: 672 x 587.5 surface pixels).
        player.frames(30);
        player.tapPixels(252f * 1280f / 480f, (320f - 85f) * 800f / 320f);
        player.check(player.waitFor("MainScreenScene", 3), "the splash's play leads to the main screen, got " + PlayProbe.scene());
        player.frames(30);
        player.check(player.tap("mainPlay"), "the main screen shows its play button");
        player.check(player.waitFor("LevelSelectionScene", 4), "play leads to the level selection, got " + PlayProbe.scene());
        player.frames(5);
        player.check(player.tap("level1"), "the level selection shows level 1");
        player.check(player.waitFor("Level1Scene", 1), "level 1 starts, got " + PlayProbe.scene());

        // A pause, closed by the back key.
        player.frames(30);
        player.check(player.tap("pause"), "level 1 shows its pause button");
        player.check(PlayProbe.pauseOpen(), "the pause button opens the overlay");
        player.renderer.nativeOnBackKey();
        player.frame();
        player.check(!PlayProbe.pauseOpen(), "the back key closes the overlay");
        player.check(PlayProbe.scene().equals("Level1Scene"), "and the level stays");
        final int left = PlayProbe.countdown();
        player.frames(5 * 60 + 10);
        player.check(PlayProbe.countdown() == left - 5, "the countdown goes on after the back key: " + left + " -> "
              + PlayProbe.countdown() + " in 5 s");

        // Every listed object, the lowest first, until the level is won.
        int taps = 0;
        for (int i = 0; i < 60 * 60 && !PlayProbe.scene().equals("LevelCompletedScene"); ++i) {
            if (player.tap("listedObject")) ++taps;
            player.frames(4);
        }
        player.check(PlayProbe.scene().equals("LevelCompletedScene"), "the fifteenth find leads to the completed screen, got "
              + PlayProbe.scene());
        player.check(taps == 15, "fifteen taps found fifteen objects, got " + taps);
        int[] end = PlayProbe.globals();
        player.check(end[0] == start[0] + 150, "score +150: " + start[0] + " -> " + end[0]);
        player.check(end[1] == start[1] + 1, "one hint granted: " + start[1] + " -> " + end[1]);
        player.check(end[2] == 1 && end[3] == 1, "level and startlevel hold 1, got " + end[2] + " and " + end[3]);

        player.renderer.nativeOnBackKey();
        player.frame();
        player.check(PlayProbe.scene().equals("LevelSelectionScene"), "back from the completed screen to the selection, got "
              + PlayProbe.scene());
        player.check(PlayProbe.stackDepth() == 1, "one scene on the stack, got " + PlayProbe.stackDepth());

        // Pause and resume (the app leaving and coming back) keep the score.
        player.renderer.nativeOnPause();
        player.renderer.nativeOnResume();
        player.check(PlayProbe.globals()[0] == end[0], "score kept over pause and resume");

        // The other thread was never held: calls past the hand-over bound
        // dropped their kind's oldest, counted in the log; banner reports
        // superseded one another. Every call is accounted for and the last
        // values show.
        java.join();
        player.frame();  // what the other thread queued last
        player.check(sent[0] == CALLBACKS, "the other thread sent every callback");
        long shares = PlayProbe.countLogContaining("Sharing Done"), sharesDropped = PlayProbe.droppedCalls("saveShareCallback");
        player.check(shares > 0 && shares + sharesDropped == CALLBACKS / 4,
              "saveShareCallback: " + shares + " applied and " + sharesDropped + " dropped of " + CALLBACKS / 4);
        long boxes = PlayProbe.takeMessageBoxes(),
             boxesDropped = PlayProbe.droppedCalls("isAdColonyAdAvailable") + PlayProbe.droppedCalls("AdColonyVideoShown");
        player.check(boxes > 0 && boxes + boxesDropped == CALLBACKS / 2,
              "ad callbacks: " + boxes + " message boxes and " + boxesDropped + " dropped of " + CALLBACKS / 2);
        long scales = PlayProbe.countLogContaining(" View Scale");
        player.check(scales >= 1 && scales <= CALLBACKS / 4, "banner reports applied " + scales + " times, superseded the rest");
        player.check(PlayProbe.scalePixels() == 90f + CALLBACKS % 11, "the last ScaleMyView wins, got " + PlayProbe.scalePixels());

        // Banner reports of any text from Java: random characters (lone
        // surrogates included), empty, very long, null. Each gives the number
        // its leading digits spell, clamped to int, and nothing else happens.
        java.util.Random random = new java.util.Random(20261223);
        int wrong = 0;
        for (int n = 0; n < 300; ++n) {
            String text = randomText(random, n);
            AndroidJNI.ScaleMyView(text);
            player.frame();
            float expected = leadingNumber(text);
            if (PlayProbe.scalePixels() != expected) {
                if (++wrong <= 5) player.check(false, "ScaleMyView of " + describe(text) + " gives " + expected + ", got " + PlayProbe.scalePixels());
            }
        }
        player.check(wrong == 0, wrong + " of 300 random banner reports gave the wrong number");
        player.check(PlayProbe.scene().equals("LevelSelectionScene"), "random reports change no screen");

        player.finish("java play", ", " + player.frameCount() + " frames");
    }
}
