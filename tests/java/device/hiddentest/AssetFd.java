package hiddentest;

import java.io.IOException;
import java.util.Set;
import java.util.concurrent.ConcurrentHashMap;
import java.util.zip.ZipEntry;
import java.util.zip.ZipFile;

/**
 * What an app's sound player does with a name the library hands Java: it opens
 * the package's entry with AssetManager.openFd, which only a stored
 * (uncompressed) entry allows. With -Dhiddentest.openFd=APK each name is looked
 * up in that package once: "openFd(NAME): stored", or a "FAILED openFd" line
 * for a missing or compressed entry (run_java_device.sh fails on those).
 */
public final class AssetFd {
    private static final String PACKAGE = System.getProperty("hiddentest.openFd");
    private static final Set<String> seen = ConcurrentHashMap.newKeySet();

    private AssetFd() {}

    public static void openFd(String path) {
        if (PACKAGE == null || path == null || !seen.add(path)) return;
        try (ZipFile zip = new ZipFile(PACKAGE)) {
            ZipEntry e = zip.getEntry("assets/" + path);
            if (e == null) System.out.println("FAILED openFd(" + path + "): no entry assets/" + path);
            else if (e.getMethod() != ZipEntry.STORED)
                System.out.println("FAILED openFd(" + path + "): a compressed entry, which AssetManager.openFd refuses");
            else System.out.println("openFd(" + path + "): stored");
        } catch (IOException ex) {
            System.out.println("FAILED openFd(" + path + "): " + ex);
        }
    }
}
