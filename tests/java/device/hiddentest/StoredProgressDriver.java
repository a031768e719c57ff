package hiddentest;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.Map;
import org.lumo.engine.EngineHelper;
import org.lumo.engine.EngineRenderer;

/**
 * The stored progress as a device keeps it, under -Xcheck:jni.
 *
 * Usage: StoredProgressDriver MODE LIBGAME LIBPLAYPROBE APK BAD_DIR GOOD_DIR
 *   late-directory  a pause before a late writable directory: GOOD_DIR
 *                   holds stored progress (score 150, 1000 hints); the game
 *                   starts with BAD_DIR, which cannot be used, goes through
 *                   nativeOnPause and nativeOnResume, and only then gets
 *                   GOOD_DIR. The game shows the stored progress, and the file
 *                   keeps it through the next pause.
 *   another-directory  BAD_DIR is usable here and holds score 40 and 7 hints;
 *                   the game starts with it, pauses (storing them there) and
 *                   then gets GOOD_DIR (score 150, 1000 hints): the game shows
 *                   GOOD_DIR's progress, the next pause keeps it there, and
 *                   the first directory's file keeps 40 and 7.
 */
public final class StoredProgressDriver {
    private static final Player player = new Player();
    private static final int SCORE = 150, HINTS = 1000;

    /** A settings file as the library stores one: FNV-1a 64 of the lines before the checksum. */
    private static void store(String dir, int score, int hints) throws IOException {
        String body = "engine-settings 1\ni a " + score + "\ni b " + hints + "\n";
        long h = 0xcbf29ce484222325L;
        for (byte c : body.getBytes(StandardCharsets.US_ASCII)) {
            h ^= c & 0xff;
            h *= 0x100000001b3L;
        }
        Files.createDirectories(Paths.get(dir));
        Files.write(Paths.get(dir, "settings.txt"),
                    (body + String.format("checksum %016x\n", h)).getBytes(StandardCharsets.US_ASCII));
    }

    private static void checkShownAndStored(String when, String dir) throws IOException {
        int[] shown = PlayProbe.globals();
        player.check(shown[0] == SCORE && shown[1] == HINTS,
                     when + ": the game shows score " + SCORE + " and hints " + HINTS + ", got " + shown[0] + ", " + shown[1]);
        Map<String, Integer> stored = DeviceDriver.storedInts(dir);
        player.check(Integer.valueOf(SCORE).equals(stored.get("a")) && Integer.valueOf(HINTS).equals(stored.get("b")),
                     when + ": the file keeps score " + SCORE + " and hints " + HINTS + ", got " + stored);
    }

    public static void main(String[] args) throws Exception {
        System.load(args[1]);
        System.load(args[2]);
        PlayProbe.startCapture();
        switch (args[0]) {
            case "late-directory": lateDirectory(args[3], args[4], args[5]); break;
            case "another-directory": anotherDirectory(args[3], args[4], args[5]); break;
            default: player.check(false, "unknown mode " + args[0]);
        }
        player.finish("java device (" + args[0] + ")", "");
    }

    /** The game launched with this writable directory; the score and hints it shows then. */
    private static int[] launch(String apk, String dir) {
        EngineHelper.nativeSetApkPath(apk);
        EngineHelper.nativeSetWritablePath(dir);
        EngineRenderer.nativeInit(1280, 800);
        player.frames(30);
        return PlayProbe.globals();
    }

    private static void pauseAndResume() {
        player.renderer.nativeOnPause();
        player.renderer.nativeOnResume();
        player.frames(2);
    }

    private static void lateDirectory(String apk, String bad, String good) throws IOException {
        PlayProbe.fixedFrameStep();
        store(good, SCORE, HINTS);
        int[] shown = launch(apk, bad);
        player.check(shown[0] == 0 && shown[1] == 999, "without a directory the game starts from 0 and 999, got "
                     + shown[0] + ", " + shown[1]);
        pauseAndResume();
        EngineHelper.nativeSetWritablePath(good);
        player.frames(2);
        checkShownAndStored("once the directory is given", good);
        player.renderer.nativeOnPause();
        checkShownAndStored("after the next pause", good);
        player.renderer.nativeOnResume();
        player.frames(2);
        checkShownAndStored("after the resume", good);
    }

    private static void anotherDirectory(String apk, String first, String second) throws IOException {
        PlayProbe.fixedFrameStep();
        store(first, 40, 7);
        store(second, SCORE, HINTS);
        int[] shown = launch(apk, first);
        player.check(shown[0] == 40 && shown[1] == 7, "the first directory's progress is 40 and 7, got "
                     + shown[0] + ", " + shown[1]);
        pauseAndResume();
        EngineHelper.nativeSetWritablePath(second);
        player.frames(2);
        checkShownAndStored("once the other directory is given", second);
        player.renderer.nativeOnPause();
        checkShownAndStored("after the next pause", second);
        Map<String, Integer> kept = DeviceDriver.storedInts(first);
        player.check(Integer.valueOf(40).equals(kept.get("a")) && Integer.valueOf(7).equals(kept.get("b")),
                     "the first directory keeps 40 and 7, got " + kept);
        player.renderer.nativeOnResume();
        player.frames(2);
        checkShownAndStored("after the resume", second);
    }
}
