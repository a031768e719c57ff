package hiddentest;

import java.util.ArrayList;
import java.util.List;

/** What the Java stand-ins were asked, one line per call: "Class.method(arg, ...)". */
public final class Recorder {
    private static final List<String> calls = new ArrayList<>();

    private Recorder() {}

    public static synchronized void record(String call) {
        calls.add(call);
    }

    /** Returns the calls since the last take and forgets them. */
    public static synchronized List<String> take() {
        List<String> out = new ArrayList<>(calls);
        calls.clear();
        return out;
    }
}
