// Stored settings: round trips, damaged files, failed writes and crashes while
// writing.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/base/Ref.h"
#include "engine/base/Settings.h"
#include "tests/engine/files_fixture.h"

namespace {

using namespace engine;

// A file that is missing or cannot be opened comes back as an empty string, since the stream state
// is not checked. Callers therefore compare the result with known non-empty contents where that
// difference matters. Binary mode keeps every byte, including NULs.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Truncates and writes in place, without a temp file or a rename, so a test can plant exact bytes.
// The stream's destructor closes the file, so the data can be read back as soon as this returns.
void writeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

// Needed because == treats -0.0f and 0.0f as equal; comparing the bytes shows whether a stored
// sign of zero came back.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Each test gets its own new directory under /tmp and starts with log capture on. Capture is begun
// once, in SetUp, and goes on after each takeCaptured(), so a test can drain the log repeatedly
// and count just what came since.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the template has to be a writable array
        // and not a pointer to a literal.
        char templ[] = "/tmp/settingstest-XXXXXX";
        ASSERT_NE(mkdtemp(templ), nullptr);
        dir_ = templ;
        Log::startCapture();
    }
    void TearDown() override {
        // A test may leave the directory at 0555, and an ordinary user could not remove the
        // entries in it until write permission is back.
        chmod(dir_.c_str(), 0755);
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        Log::takeCaptured();
    }
    std::string file() const { return dir_ + "/settings.txt"; }
    // Settings freshly loaded from the directory, as the next launch sees them.
    Settings reload() const {
        // A new object shares no memory with the one under test, so what it returns came through
        // the file. Opening is not a pure read: a damaged file is put aside by it, so loops write
        // the file again before each reload.
        Settings s;
        s.open(dir_);
        return s;
    }
    // Names in the directory, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        // directory_iterator gives no fixed order; sorting lets tests compare the whole list,
        // which also exposes leftover temp files.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Drains the captured log as it counts, so a second call sees only lines logged after the
    // first, and lines that do not match are gone too. An entry counts once however often the text
    // occurs in it.
    int loggedContaining(const std::string& text) {
        int n = 0;
        for (const LogEntry& e : Log::takeCaptured())
            if (e.text.find(text) != std::string::npos) ++n;
        return n;
    }
    std::string dir_;
};

// With no file, the caller's default is returned, and where none is passed the type's zero value:
// 0.0f for the float and false for the bool.
TEST_F(SettingsTest, GetWithoutFileGivesDefaultsSilently) {
    Settings s;
    s.open(dir_);
    EXPECT_TRUE(s.isOpen());
    EXPECT_EQ(s.path(), file());
    EXPECT_EQ(s.getInt("b", 999), 999);
    EXPECT_EQ(s.getFloat("Scale_Ratio"), 0.0f);
    EXPECT_FALSE(s.getBool("Ad_Gravity_Bottom"));
    EXPECT_TRUE(Log::takeCaptured().empty()) << "a first launch is not a fault";
}

TEST_F(SettingsTest, ValuesRoundTripThroughTheFile) {
    // These are the values a text format loses most easily: 1/3 and the neighbour of 1 need up to
    // nine significant digits, -0.0f needs its sign, and 1e-45f is the smallest denormal, below
    // FLT_MIN.
    const float floats[] = {0.91f,   1.0f / 3,  -0.0f,  FLT_MIN, FLT_MAX, std::nextafter(1.0f, 2.0f),
                            1e-45f, 123456.789f, -2.5e-7f, std::numeric_limits<float>::infinity()};
    // The magnitude of INT_MIN, 2147483648, is one more than INT_MAX, so a parser that read the
    // digits as a positive int and then negated them would fail here.
    const int ints[] = {0, -5, INT_MIN, INT_MAX, 999};
    {
        Settings s;
        s.open(dir_);
        for (size_t i = 0; i < std::size(floats); ++i) s.setFloat("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < std::size(ints); ++i) s.setInt("i" + std::to_string(i), ints[i]);
        s.setBool("yes", true);
        s.setBool("no", false);
        // NaN is kept out of the array because its bit pattern need not survive a trip through
        // text; the test asks just that it is still a NaN.
        s.setFloat("nan", std::nanf(""));
        ASSERT_TRUE(s.flush());
    }
    Settings s = reload();
    for (size_t i = 0; i < std::size(floats); ++i) {
        // The default 42 is in neither array, so a key that was lost cannot pass as a value that
        // was read. The bool checks below do the same by passing the opposite of what was stored.
        const float got = s.getFloat("f" + std::to_string(i), 42.0f);
        EXPECT_TRUE(sameBits(got, floats[i])) << "float " << i << ": expected " << floats[i] << ", got " << got;
    }
    for (size_t i = 0; i < std::size(ints); ++i) EXPECT_EQ(s.getInt("i" + std::to_string(i), 42), ints[i]);
    EXPECT_TRUE(s.getBool("yes", false));
    EXPECT_FALSE(s.getBool("no", true));
    EXPECT_TRUE(std::isnan(s.getFloat("nan")));
    const std::string stored = readFile(file());
    // At nine digits 0.91f would be written as 0.910000026, so finding 0.91 shows that the shorter
    // text was chosen. The newlines on both sides pin the whole line: type letter, key, value.
    EXPECT_NE(stored.find("\nf f0 0.91\n"), std::string::npos) << "short text where it reads back exactly";
    EXPECT_NE(stored.find("\nb yes true\n"), std::string::npos);
    EXPECT_TRUE(Log::takeCaptured().empty());
}

TEST_F(SettingsTest, OddKeysDoNotBreakTheFormat) {
    // Each key imitates part of the format: a space separates fields, a newline ends an entry, and
    // others look like the header, an entry or the checksum line. If the percent sign were not
    // itself escaped, "percent%41" could come back as "percentA". The NUL key is built with an
    // explicit length of 6, as construction from a plain literal would stop after "nul".
    const std::string keys[] = {"",          "with space", "line\nbreak", "percent%41", "tab\there",
                                "checksum 0", "i x 5",      "\xc3\xa9t\xc3\xa9", std::string("nul\0in", 6),
                                "engine-settings 1"};
    {
        Settings s;
        s.open(dir_);
        int n = 0;
        // The keys get the values 1 to 10 in order, so two keys that were swapped or merged show
        // up as a wrong number and not just as a missing one.
        for (const std::string& k : keys) s.setInt(k, ++n);
        ASSERT_TRUE(s.flush());
    }
    Settings s = reload();
    // The count catches keys that collapsed into one, and also a key that was split into extra
    // entries, which the lookups below would not notice.
    EXPECT_EQ(s.values().size(), std::size(keys));
    int n = 0;
    for (const std::string& k : keys) EXPECT_EQ(s.getInt(k, -1), ++n) << "key \"" << k << "\"";
    EXPECT_EQ(loggedContaining("corrupt"), 0);
}

TEST_F(SettingsTest, LaterSetsOverwriteAndUnflushedChangesAreNotStored) {
    // A set changes memory alone until flush. After the last set this object answers 3 while a
    // second one, opened on the same directory, still answers 2.
    Settings s;
    s.open(dir_);
    s.setInt("a", 1);
    s.setInt("a", 2);
    ASSERT_TRUE(s.flush());
    s.setInt("a", 3);
    EXPECT_EQ(s.getInt("a"), 3);
    EXPECT_EQ(reload().getInt("a"), 2);
}

// tests/engine/data/settings-written-by-v1.txt was stored by the writer that
// kept every value as text; a later reader must give back every value in it.
TEST_F(SettingsTest, FileStoredByTheTextWriterKeepsEveryValue) {
    // The stored sample is copied into the test's directory, so that opening it cannot alter the
    // original. Were the sample unreadable, the copy would be empty and the checks on "corrupt"
    // and on the count would fail.
    writeFile(file(), readFile(TEST_SOURCE_DIR "/tests/engine/data/settings-written-by-v1.txt"));
    Settings s = reload();
    EXPECT_EQ(loggedContaining("corrupt"), 0);
    // The 19 lookups below cover 19 different keys, so together with this count every value in the
    // file is checked. Their defaults differ from the expected values, so a missing key cannot
    // pass.
    EXPECT_EQ(s.values().size(), 19u);
    EXPECT_EQ(s.getInt("a", -1), 120);
    EXPECT_EQ(s.getInt("b", -1), 5);
    EXPECT_EQ(s.getFloat("Scale_Ratio", -1), 0.91f);
    EXPECT_TRUE(s.getBool("Ad_Gravity_Bottom", false));
    EXPECT_FALSE(s.getBool("isAdColonyAdAvailable", true));
    EXPECT_EQ(s.getInt("min", 0), INT_MIN);
    EXPECT_EQ(s.getInt("max", 0), INT_MAX);
    EXPECT_EQ(s.getInt("negative", 0), -5);
    EXPECT_EQ(s.getFloat("third", 0), 1.0f / 3);
    EXPECT_TRUE(sameBits(s.getFloat("negzero", 1), -0.0f));
    EXPECT_TRUE(sameBits(s.getFloat("tiny", 0), 1e-45f));
    EXPECT_EQ(s.getFloat("huge", 0), FLT_MAX);
    EXPECT_EQ(s.getFloat("inf", 0), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(s.getFloat("nan", 0)));
    EXPECT_EQ(s.getInt("with space", 0), 1);
    EXPECT_EQ(s.getInt("line\nbreak", 0), 2);
    EXPECT_EQ(s.getInt("percent%41", 0), 3);
    EXPECT_EQ(s.getInt("\xc3\xa9t\xc3\xa9", 0), 4);
    EXPECT_EQ(s.getInt("", 0), 6);
    EXPECT_EQ(loggedContaining("settings"), 0) << "no value of the file is refused";
}

TEST_F(SettingsTest, WrongTypeGivesTheDefaultAndOneLine) {
    Settings s;
    s.open(dir_);
    s.setFloat("Scale_Ratio", 0.5f);
    s.setInt("a", 3);
    // Drops whatever was logged so far, so the count of three belongs to the three mismatched
    // reads below.
    Log::takeCaptured();
    // Stored types are not converted: a float of 0.5 is not cut down to an int, and the int 3 is
    // not widened to 3.0f. The caller's default is returned instead.
    EXPECT_EQ(s.getInt("Scale_Ratio", 7), 7);
    EXPECT_EQ(s.getBool("a", true), true);
    EXPECT_EQ(s.getFloat("a", 1.5f), 1.5f);
    EXPECT_EQ(loggedContaining("is not"), 3);
}

TEST_F(SettingsTest, EveryTruncationOrByteFlipOfAGoodFileGivesDefaultsAndOneLine) {
    {
        Settings s;
        s.open(dir_);
        s.setInt("a", 120);
        s.setInt("b", 998);
        s.setFloat("Scale_Ratio", 0.91f);
        s.setBool("Ad_Gravity_Bottom", true);
        ASSERT_TRUE(s.flush());
    }
    const std::string good = readFile(file());
    ASSERT_GT(good.size(), 40u);
    // Shows that the undamaged file loads, so the refusals below come from the damage and not from
    // a file that was bad to begin with.
    ASSERT_EQ(reload().getInt("a"), 120);

    // Stops one short of the full size, so the longest prefix lacks a single byte and must still
    // be refused. Entries that lie whole before the cut must not be kept either, which is why
    // values() has to be empty.
    for (size_t len = 0; len < good.size(); ++len) {
        writeFile(file(), good.substr(0, len));
        Log::takeCaptured();
        Settings s = reload();
        EXPECT_TRUE(s.values().empty()) << "prefix of " << len << " bytes was taken as good";
        EXPECT_EQ(s.getInt("b", 999), 999);
        // An empty file is damaged too: a complete file is never empty.
        EXPECT_EQ(loggedContaining("corrupt"), 1) << "prefix of " << len << " bytes";
    }
    for (size_t at = 0; at < good.size(); ++at) {
        std::string bad = good;
        // Flipping one bit often leaves well-formed text: '1' (0x31) becomes '5' (0x35), which
        // turns 120 into 520, still a proper int. Parsing alone would accept that, so such bytes
        // are caught by the checksum. The cast is there because ^ promotes to int.
        bad[at] = char(bad[at] ^ 0x04);
        writeFile(file(), bad);
        Log::takeCaptured();
        Settings s = reload();
        EXPECT_TRUE(s.values().empty()) << "flip at byte " << at << " went unnoticed";
        EXPECT_EQ(loggedContaining("corrupt"), 1) << "flip at byte " << at;
    }
}

TEST_F(SettingsTest, GarbageFilesGiveDefaults) {
    const std::string cases[] = {
        std::string(5000, '\xff'),
        "a=1\nb=2\n",
        "engine-settings 1\n",
        "engine-settings 1\ni a 1\nchecksum zzzzzzzzzzzzzzzz\n",
        "engine-settings 2\nchecksum 0000000000000000\n",
        std::string("engine-settings 1\0\0\0", 21),
    };
    for (const std::string& data : cases) {
        // Earlier rounds leave a damaged file set aside in this same directory, so the later
        // rounds also show that loading copes when there is one already, still with a single log
        // line.
        writeFile(file(), data);
        Log::takeCaptured();
        Settings s = reload();
        EXPECT_TRUE(s.values().empty());
        EXPECT_EQ(s.getInt("a", 5), 5);
        EXPECT_EQ(loggedContaining("corrupt"), 1);
    }
}

// A well-formed file with a matching checksum but a value that is not of its
// type is refused too: the checksum only proves the bytes are the written ones.
TEST_F(SettingsTest, BadValuesUnderAGoodChecksumAreRefused) {
    {
        Settings s;
        s.open(dir_);
        s.setInt("a", 1);
        ASSERT_TRUE(s.flush());
    }
    const std::string good = readFile(file());
    // Rebuild with a bad value by swapping the body and recomputing the checksum
    // the way a writer would: through Settings itself, with a forged value text.
    const char* bodies[] = {"i a 12x\n", "i a 99999999999\n", "f a one\n", "b a yes\n", "q a 1\n", "i a\n"};
    // The bodies in turn have trailing characters after the digits, a number above INT_MAX, a word
    // in place of a float, a bool that is neither true nor false, an unknown type letter and an
    // entry without a value.
    for (const char* body : bodies) {
        std::string data = std::string("engine-settings 1\n") + body;
        // This is 64-bit FNV-1a: xor in a byte, then multiply, with unsigned arithmetic wrapping
        // modulo 2^64. It covers the header and the body with their newlines, but not the checksum
        // line itself. The bytes are taken as unsigned char, because a negative char would
        // sign-extend and change the upper bits.
        uint64_t h = 0xcbf29ce484222325ULL;
        for (unsigned char c : data) {
            h ^= c;
            h *= 0x100000001b3ULL;
        }
        char line[40];
        // The hash is padded with zeros to 16 digits, so the line is 9 + 16 + 1 = 26 characters
        // plus the terminator, which fits in 40. The cast makes the argument match %llx where
        // uint64_t is another type.
        std::snprintf(line, sizeof line, "checksum %016llx\n", static_cast<unsigned long long>(h));
        writeFile(file(), data + line);
        Log::takeCaptured();
        Settings s = reload();
        EXPECT_TRUE(s.values().empty()) << body;
        EXPECT_EQ(loggedContaining("corrupt"), 1) << body;
    }
    // The same construction with a good body is accepted, so the checks above
    // fail for the value and not for the checksum.
    std::string data = "engine-settings 1\ni a 12\n";
    uint64_t h = 0xcbf29ce484222325ULL;
    for (unsigned char c : data) {
        h ^= c;
        h *= 0x100000001b3ULL;
    }
    char line[40];
    std::snprintf(line, sizeof line, "checksum %016llx\n", static_cast<unsigned long long>(h));
    writeFile(file(), data + line);
    EXPECT_EQ(reload().getInt("a"), 12);
    (void)good;
}

TEST_F(SettingsTest, MissingWritableDirectoryIsCreatedAtTheFirstFlush) {
    const std::string nested = dir_ + "/not/yet";
    Settings s;
    // Two directory levels are missing, and the trailing slash must not be doubled in the path.
    // The second object opens the directory without the slash and has to find the same file.
    s.open(nested + "/");
    EXPECT_EQ(s.path(), nested + "/settings.txt");
    s.setInt("a", 4);
    ASSERT_TRUE(s.flush());
    Settings again;
    again.open(nested);
    EXPECT_EQ(again.getInt("a"), 4);
}

TEST_F(SettingsTest, FlushBeforeOpenFailsWithOneLine) {
    // Values can be set before open() and are held in memory, but flush() has no path to write to,
    // so it returns false and says so.
    Settings s;
    s.setInt("a", 1);
    EXPECT_FALSE(s.flush());
    EXPECT_EQ(loggedContaining("flush"), 1);
}

// Runs fn in a child process and returns its exit status (the child's own
// failures are reported through it).
template <class Fn>
int inChild(Fn fn) {
    // The child gets a copy of the parent's memory, so what fn changes in captured variables is
    // lost; the exit status is the one result that comes back.
    const pid_t pid = fork();
    if (pid == 0) {
        Log::setStderrEnabled(false);
        // Uses _exit so that the child does not return into the test runner and go on with the
        // remaining tests, and does not flush stdio buffers copied from the parent.
        _exit(fn());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by a signal becomes 128 plus its number, for example 137 for SIGKILL, so a crashed
    // child cannot be mistaken for one that returned 0.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// In the child: set new values, flush, and report 0 when the flush failed with
// one log line and the values stay readable in memory.
int flushMustFail(const std::string& dir) {
    // Expects a file with a = 1 in dir. Each check returns its own code, 10 to 13, since a gtest
    // failure recorded in the child would not reach the parent.
    Settings s;
    s.open(dir);
    if (s.getInt("a") != 1) return 10;
    s.setInt("a", 2);
    s.setFloat("pad", 1.25f);
    // Two hundred entries of at least nine bytes, such as "i key0 0" and its newline, make the
    // file far larger than the 64-byte limit one caller sets, so its write has to stop part-way.
    for (int i = 0; i < 200; ++i) s.setInt("key" + std::to_string(i), i);
    Log::startCapture();
    if (s.flush()) return 11;
    int lines = 0;
    for (const LogEntry& e : Log::takeCaptured())
        if (e.text.find("previous file kept") != std::string::npos) ++lines;
    if (lines != 1) return 12;
    // A failed flush must not roll memory back: the game goes on with the new value while the disk
    // keeps the old one.
    if (s.getInt("a") != 2) return 13;
    return 0;
}

TEST_F(SettingsTest, ReadOnlyDirectoryKeepsThePreviousFile) {
    {
        Settings s;
        s.open(dir_);
        s.setInt("a", 1);
        ASSERT_TRUE(s.flush());
    }
    const std::string before = readFile(file());
    // Without write permission on the directory no entry can be created in it or renamed. Mode
    // 0555 also lets other users in, which matters as mkdtemp made the directory 0700 and the
    // child may run as someone else.
    ASSERT_EQ(chmod(dir_.c_str(), 0555), 0);
    // Done in a child because giving up root cannot be undone, and the rest of the tests run in
    // this process. The group is changed before the user, since after setuid the right to change
    // it would be gone.
    const int status = inChild([&] {
        // Root ignores permissions: write as nobody instead.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 20;
        return flushMustFail(dir_);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(file()), before);
    EXPECT_EQ(reload().getInt("a"), 1);
}

TEST_F(SettingsTest, FullDiskKeepsThePreviousFile) {
    {
        Settings s;
        s.open(dir_);
        s.setInt("a", 1);
        ASSERT_TRUE(s.flush());
    }
    const std::string before = readFile(file());
    // The limit applies to a whole process, and an ordinary user cannot raise a hard limit again,
    // so it is set in a child. With SIGXFSZ ignored, a write beyond the limit returns an error
    // instead of killing the process.
    const int status = inChild([&] {
        // Files may grow to 64 bytes only: the write stops part-way.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {64, 64};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 21;
        return flushMustFail(dir_);
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(file()), before);
    EXPECT_EQ(reload().getInt("a"), 1);
    EXPECT_EQ(entries(), std::vector<std::string>{"settings.txt"}) << "the partial temp file is removed";
}

// Deferred, a flush only asks: the next storeRequested writes every value
// asked for in one file, and nothing asked is ever dropped (turning deferral
// off or closing stores it).
TEST_F(SettingsTest, DeferredFlushesAreOneWriteAndNeverDropped) {
    Settings s;
    s.open(dir_);
    s.setFlushesDeferred(true);
    const uint64_t before = s.filesWritten();
    EXPECT_FALSE(s.storeRequested()) << "nothing asked";
    s.setInt("a", 1);
    EXPECT_TRUE(s.flush());
    s.setFloat("Scale_Ratio", 0.5f);
    EXPECT_TRUE(s.flush());
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_TRUE(s.storeRequested());
    EXPECT_FALSE(s.storeRequested());
    EXPECT_EQ(s.filesWritten(), before + 1);
    EXPECT_EQ(reload().getInt("a"), 1);
    EXPECT_EQ(reload().getFloat("Scale_Ratio"), 0.5f);

    s.setInt("a", 2);
    s.flush();
    s.setFlushesDeferred(false);
    EXPECT_EQ(reload().getInt("a"), 2);
    s.setInt("a", 3);
    EXPECT_TRUE(s.flush());
    EXPECT_EQ(reload().getInt("a"), 3) << "written at once again";

    s.setFlushesDeferred(true);
    s.setInt("a", 4);
    s.flush();
    s.close();
    EXPECT_EQ(reload().getInt("a"), 4);
    EXPECT_EQ(s.filesWritten(), before + 4);
    EXPECT_FALSE(s.flushesDeferred());
}

// A child flushes generation after generation; it is killed at random moments.
// Every time, the file parses and holds one complete generation, never older
// than the last one seen.
TEST_F(SettingsTest, KilledWhileFlushingLeavesOldOrNewValues) {
    // Every value follows from g, so a mix of two generations can be detected. For g = 7 they are
    // 14, 3.5, true, and 7 under the key that ends in 1. The last key rotates through three names,
    // so the file also keeps entries from the two generations before.
    auto writeGeneration = [](Settings& s, int g) {
        s.setInt("generation", g);
        s.setInt("double", 2 * g);
        s.setFloat("half", float(g) * 0.5f);
        s.setBool("odd", g % 2 == 1);
        s.setInt("odd key %\n" + std::to_string(g % 3), g);
    };
    {
        Settings s;
        s.open(dir_);
        writeGeneration(s, 0);
        // Gives the first child a complete generation 0 to continue from; a child that finds none
        // leaves with code 3.
        ASSERT_TRUE(s.flush());
    }
    // The fixed seed repeats the same delays on each run, though where in a flush the kill lands
    // still depends on scheduling.
    std::mt19937 rng(12345);
    int lastSeen = 0;
    for (int round = 0; round < 25; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Log::setStderrEnabled(false);
            close(ready[0]);
            Settings s;
            s.open(dir_);
            // Continues from what the previous round left on disk, so the numbers keep rising
            // across kills and the parent can require strict growth.
            int g = s.getInt("generation", -1);
            if (g < 0) _exit(3);
            // Bounded, in case the parent is gone.
            for (int i = 0; i < 200000; ++i) {
                writeGeneration(s, ++g);
                if (!s.flush()) _exit(4);
                if (i == 0) {
                    // One flush done: from now on the kill lands at a random point.
                    const char byte = 1;
                    if (write(ready[1], &byte, 1) != 1) _exit(5);
                    close(ready[1]);
                }
            }
            _exit(0);
        }
        // The parent has to close its copy of the write end: if the child died before its first
        // flush, read() then returns 0 and the assertion fails, where an open copy would leave it
        // blocked for good.
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1) << "the child never finished a flush";
        close(ready[0]);
        usleep(std::uniform_int_distribution<int>(0, 3000)(rng));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // A child that exited by itself, through one of its error codes or by finishing its loop,
        // was not interrupted, and the round would prove nothing.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped on its own, status " << status;

        Log::takeCaptured();
        Settings s = reload();
        ASSERT_EQ(loggedContaining("corrupt"), 0) << "round " << round;
        const int g = s.getInt("generation", -1);
        // The kill comes after the child has reported one finished flush, so growth is strict. If
        // 40 was seen last, the child starts from 40 and reports after storing 41, so 41 or more
        // must be on disk.
        ASSERT_GT(g, lastSeen) << "round " << round << ": the finished flush was lost or an older one came back";
        EXPECT_EQ(s.getInt("double", -1), 2 * g);
        EXPECT_EQ(s.getFloat("half", -1), float(g) * 0.5f);
        // The default is the opposite of the expected value, so a missing entry fails for odd and
        // even generations alike.
        EXPECT_EQ(s.getBool("odd", g % 2 == 0), g % 2 == 1);
        EXPECT_EQ(s.getInt("odd key %\n" + std::to_string(g % 3), -1), g);
        lastSeen = g;
    }
}

// The file of a player with 120 points and 5 hints, as the game stores it.
std::string storedProgress() {
    // The bytes come from Settings itself, so these tests start from what the current writer
    // produces. A failed flush would give an empty string, which one caller asserts against.
    filetest::TempDir dir;
    Settings s;
    s.open(dir.path);
    s.setInt("a", 120);
    s.setInt("b", 5);
    s.flush();
    return readFile(dir / "settings.txt");
}

// A file that exists but cannot be read is never replaced by the defaults:
// it is moved aside under a name that says why, and the game stores anew.
TEST(StoredSettingsFile, AFileThatCannotBeReadIsMovedAsideNotReplaced) {
    const std::string good = storedProgress();
    ASSERT_FALSE(good.empty());
    // The first case is denied by its permissions. The second is readable but has 20 << 20 =
    // 20971520 newlines appended and is refused for its size. The name it is moved to tells the
    // two apart.
    struct Case {
        const char* what;
        std::string bytes;
        mode_t mode;
        const char* aside;
    } cases[] = {
        {"mode 000", good, 0, "settings.txt.unreadable"},
        {"20 MB", good + std::string(20 << 20, '\n'), 0644, "settings.txt.too-large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        filetest::TempDir dir;
        const std::string path = dir / "settings.txt";
        writeFile(path, c.bytes);
        filetest::ownAsChild(path);
        ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
        const int status = filetest::asOrdinaryUser([&] {
            Log::startCapture();
            Settings s;
            s.open(dir.path);
            if (s.getInt("a", -1) != -1) return 1;  // the defaults for this run
            const std::vector<LogEntry> log = Log::takeCaptured();
            // The log holds exactly one line, so "cannot be read" and "moved to" must both be in
            // that same line.
            if (log.size() != 1 || filetest::countLines(log, "cannot be read") != 1) return 2;
            if (filetest::countLines(log, "moved to") != 1) return 3;
            s.setInt("a", 7);
            return s.flush() ? 0 : 4;
        });
        EXPECT_EQ(status, 0);
        const std::string aside = dir / c.aside;
        // Comparing sizes first gives a short message on failure. The contents are compared inside
        // EXPECT_TRUE because EXPECT_EQ would print both strings, up to 20 MB each.
        EXPECT_EQ(readFile(aside).size(), c.bytes.size());
        EXPECT_TRUE(readFile(aside) == c.bytes) << "the stored progress is kept whole";
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"settings.txt", c.aside}));
        Settings next;
        next.open(dir.path);
        EXPECT_EQ(next.getInt("a"), 7);
    }
}

// Where it cannot even be moved (the directory is read-only), it stays as it
// is and nothing is written: progress stays in memory for this run.
TEST(StoredSettingsFile, AnUnreadableFileThatCannotBeMovedIsLeftAlone) {
    const std::string good = storedProgress();
    filetest::TempDir dir;
    const std::string path = dir / "settings.txt";
    writeFile(path, good);
    filetest::ownAsChild(path);
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    // This comes last because the file had to be created in the directory first. A rename needs
    // write permission on the directory, so taking it away is what blocks moving the file aside.
    ASSERT_EQ(chmod(dir.path.c_str(), 0555), 0);
    const int status = filetest::asOrdinaryUser([&] {
        Log::startCapture();
        Settings s;
        s.open(dir.path);
        if (filetest::countLines(Log::takeCaptured(), "left alone") != 1) return 1;
        s.setInt("a", 7);
        if (s.flush()) return 2;
        return s.getInt("a") == 7 ? 0 : 3;
    });
    // Permissions are restored before the checks, so that the file can be opened for the
    // comparison and the directory can be cleaned up.
    chmod(dir.path.c_str(), 0755);
    EXPECT_EQ(status, 0);
    chmod(path.c_str(), 0644);
    EXPECT_TRUE(readFile(path) == good);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"settings.txt"});
}

// Something that is not a regular file at the settings' name (or at the temp
// name an older writer used) is never read through, waited on, written through
// or replaced.
TEST(StoredSettingsFile, PlantedLinksAndFifosAreNeverFollowedNorReplaced) {
    enum Plant { LinkToOutside, Fifo, Directory };
    struct Case {
        const char* what;
        const char* name;
        Plant plant;
    } cases[] = {
        {"link at settings.txt", "settings.txt", LinkToOutside},
        {"FIFO at settings.txt", "settings.txt", Fifo},
        {"directory at settings.txt", "settings.txt", Directory},
        {"link at settings.txt.tmp", "settings.txt.tmp", LinkToOutside},
        {"FIFO at settings.txt.tmp", "settings.txt.tmp", Fifo},
    };
    const std::string good = storedProgress();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        filetest::TempDir dir;
        const std::string outside = dir / "outside";
        // The target is a valid file with a = 120, so following the link would show at once as 120
        // where -1 is expected, and writing through it would change these bytes.
        writeFile(outside, good);
        const std::string planted = dir / c.name;
        switch (c.plant) {
            case LinkToOutside: ASSERT_EQ(symlink(outside.c_str(), planted.c_str()), 0); break;
            case Fifo: ASSERT_EQ(mkfifo(planted.c_str(), 0644), 0); break;
            case Directory: ASSERT_EQ(mkdir(planted.c_str(), 0755), 0); break;
        }
        struct stat before;
        // lstat describes the link itself, where stat would describe its target. Together with the
        // later call it shows that the same object is still there.
        ASSERT_EQ(lstat(planted.c_str(), &before), 0);
        // Decides what is expected below. At the settings' own name one line is logged and flush
        // fails, as there is nowhere to store. At the old temp name nothing is logged and flush
        // succeeds beside the planted object.
        const bool atTheName = std::string(c.name) == "settings.txt";

        Log::startCapture();
        Settings s;
        s.open(dir.path);  // would hang on a FIFO opened for blocking reads
        EXPECT_EQ(s.getInt("a", -1), -1) << "read through the link";
        EXPECT_EQ(filetest::countLines(Log::takeCaptured(), "not a regular file"), atTheName ? 1 : 0);
        s.setInt("a", 9);
        EXPECT_EQ(s.flush(), !atTheName);
        EXPECT_EQ(s.getInt("a"), 9);
        Log::takeCaptured();

        EXPECT_TRUE(readFile(outside) == good) << "written through the link";
        struct stat after;
        ASSERT_EQ(lstat(planted.c_str(), &after), 0);
        // Replacing the planted object by a rename would put another inode under this name, even
        // if the new one looked the same.
        EXPECT_EQ(after.st_ino, before.st_ino);
        std::vector<std::string> expected = {"outside", c.name};
        if (!atTheName) expected.push_back("settings.txt");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(dir.entries(), expected);
    }
}

TEST(StoredSettingsFile, ADamagedFileIsKeptAsideForInspection) {
    filetest::TempDir dir;
    const std::string damaged = storedProgress().substr(0, 30);
    writeFile(dir / "settings.txt", damaged);
    Log::startCapture();
    Settings s;
    s.open(dir.path);
    EXPECT_EQ(filetest::countLines(Log::takeCaptured(), "corrupt"), 1);
    EXPECT_EQ(readFile(dir / "settings.txt.corrupt"), damaged);
    s.setInt("a", 1);
    ASSERT_TRUE(s.flush());
    // The copy set aside must survive the next successful flush, which writes a new settings.txt
    // beside it.
    EXPECT_EQ(readFile(dir / "settings.txt.corrupt"), damaged);
}

// Three game processes on one writable directory, flushing as fast as they
// can, while a fourth reads: no flush fails, no read sees a partial file.
TEST(StoredSettingsFile, ProcessesSharingADirectoryNeverBreakEachOthersWrites) {
    filetest::TempDir dir;
    {
        Settings s;
        s.open(dir.path);
        // Stored before any child starts, so the reader finds a generation of 0 or more from its
        // first pass, and a missing one can only mean a bad read.
        s.setInt("generation", 0);
        ASSERT_TRUE(s.flush());
    }
    std::vector<pid_t> children;
    for (int w = 0; w < 3; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Log::setStderrEnabled(false);
            Settings s;
            s.open(dir.path);
            int failed = 0;
            for (int g = 1; g <= 400; ++g) {
                s.setInt("generation", g);
                s.setInt("writer", w);
                s.setInt("pad" + std::to_string(g % 7), g);  // sizes differ
                failed += !s.flush();
            }
            // An exit status keeps just eight bits, so a raw count of 256 failures would look like
            // 0; the count is reduced to 0 or 1.
            _exit(failed == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    int reads = 0, partial = 0;
    std::vector<int> codes(children.size(), -1);
    for (bool running = true; running;) {
        Log::startCapture();
        Settings reader;
        // Opened read-only so that the reader cannot move or replace the file the three writers
        // are working on.
        reader.openReadOnly(dir.path, "reading only");
        // A read counts as partial if a log line has "settings.txt" followed by a space or if the
        // generation is missing. The || gives 0 or 1, so a read that shows both still counts once.
        partial += filetest::countLines(Log::takeCaptured(), "settings.txt ") > 0 || reader.getInt("generation", -1) < 0;
        ++reads;
        running = false;
        for (size_t i = 0; i < children.size(); ++i) {
            int status = 0;
            // A child that has been collected must be skipped: waiting for it again would fail and
            // leave status at 0, which would overwrite a recorded failure with success.
            if (codes[i] >= 0) continue;
            if (waitpid(children[i], &status, WNOHANG) == 0) running = true;
            else codes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        }
    }
    EXPECT_EQ(codes, std::vector<int>(children.size(), 0)) << "a flush failed";
    EXPECT_EQ(partial, 0) << "of " << reads << " reads";
    // With all writers done, no temp file may be left over from any of the 1200 flushes.
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"settings.txt"});
}

// A device before the Java shell names its files directory: nothing is
// written anywhere (the working directory least of all), one line says so,
// and the values reach the directory once it is given.
TEST(StoredSettingsFile, WithoutADirectoryValuesWaitInMemoryForOne) {
    // Two directories: one becomes the working directory, where a write to a relative path would
    // show up, and the other is the place given later.
    filetest::TempDir cwd, later;
    const std::string oldCwd = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(cwd.path.c_str()), 0);
    Log::startCapture();
    Settings s;
    // An empty directory name still leaves the object open, but not writable, so gets and sets
    // work while each flush returns false.
    s.open("");
    EXPECT_TRUE(s.isOpen());
    EXPECT_FALSE(s.isWritable());
    EXPECT_EQ(filetest::countLines(Log::takeCaptured(), "kept in memory"), 1);
    s.setInt("a", 30);
    s.setFloat("Scale_Ratio", 1.0f);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(s.flush());
    EXPECT_TRUE(Log::takeCaptured().empty()) << "one line for the whole wait";
    EXPECT_TRUE(std::filesystem::is_empty(cwd.path)) << "written relative to the working directory";
    EXPECT_EQ(s.getInt("a"), 30);

    // The same object is opened again with a real directory, one that does not exist yet. No
    // flush() follows, so the values read back below must have been stored by this call.
    s.open(later / "files");
    ASSERT_EQ(chdir(oldCwd.c_str()), 0);
    EXPECT_TRUE(s.isWritable());
    Settings stored;
    stored.open(later / "files");
    EXPECT_EQ(stored.getInt("a"), 30);
    EXPECT_EQ(stored.getFloat("Scale_Ratio"), 1.0f);
    Log::takeCaptured();
}

// A directory that already holds progress: the values set while waiting
// (newer) go over the file's, the rest of the file is kept, and readers are
// told that stored values came in.
TEST(StoredSettingsFile, ALateDirectoryKeepsTheStoredProgress) {
    filetest::TempDir dir;
    writeFile(dir / "settings.txt", storedProgress());
    int posted = 0;
    // The callback refers to a local variable, so it has to be removed before the test returns.
    const int listener = NotificationCenter::shared().addListener(kSettingsLoaded, [&](Ref*) { ++posted; });
    Log::startCapture();
    Settings s;
    s.open("");
    s.setFloat("Scale_Ratio", 1.0f);
    s.setBool("Ad_Gravity_Bottom", true);
    // Neither opening without a directory nor setting values counts as loading, so nothing is
    // posted until the file's values come in.
    EXPECT_EQ(posted, 0);
    s.open(dir.path);
    NotificationCenter::shared().removeListener(listener);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(s.getInt("a"), 120);
    EXPECT_EQ(s.getInt("b"), 5);
    Settings stored;
    // Again no flush() was called: opening the late directory has to merge both sets of values and
    // store the result itself.
    stored.open(dir.path);
    EXPECT_EQ(stored.getInt("a"), 120);
    EXPECT_EQ(stored.getFloat("Scale_Ratio"), 1.0f);
    EXPECT_TRUE(stored.getBool("Ad_Gravity_Bottom"));
    Log::takeCaptured();
}

TEST(StoredSettingsFile, APathThatIsNoDirectoryKeepsValuesInMemory) {
    filetest::TempDir dir;
    writeFile(dir / "plain", "x");
    Log::startCapture();
    Settings s;
    // "plain" is a regular file, so no settings.txt can exist below it. The two flushes must fail
    // silently, which leaves one line for the open and both flushes together.
    s.open(dir / "plain");
    EXPECT_FALSE(s.isWritable());
    s.setInt("a", 3);
    EXPECT_FALSE(s.flush());
    EXPECT_FALSE(s.flush());
    const std::vector<LogEntry> log = Log::takeCaptured();
    ASSERT_EQ(log.size(), 1u) << "one line for the directory";
    EXPECT_EQ(log[0].priority, kFailedWriteSeverity);
    EXPECT_NE(log[0].text.find(dir / "plain/settings.txt"), std::string::npos);
    EXPECT_NE(log[0].text.find("kept in memory"), std::string::npos);
    EXPECT_EQ(readFile(dir / "plain"), "x");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"plain"});
}

// A second process on a directory another one stores in: it reads the values
// but writes nothing, and a damaged file is left where it is for the owner.
TEST(StoredSettingsFile, ReadOnlyOpenNeverWrites) {
    filetest::TempDir dir;
    const std::string good = storedProgress();
    writeFile(dir / "settings.txt", good);
    Log::startCapture();
    Settings s;
    s.openReadOnly(dir.path, "progress is kept by the first instance");
    EXPECT_EQ(filetest::countLines(Log::takeCaptured(), "progress is kept by the first instance"), 1);
    EXPECT_EQ(s.getInt("a"), 120);
    // Sets still work in memory after a read-only open. The flush is refused without a line of its
    // own, as the reason was logged at open.
    s.setInt("a", 1);
    EXPECT_FALSE(s.flush());
    EXPECT_TRUE(Log::takeCaptured().empty());
    EXPECT_EQ(readFile(dir / "settings.txt"), good);

    // The same kind of damage makes an ordinary open put the file aside as settings.txt.corrupt;
    // here the defaults are used, the file keeps its name and bytes, and no second entry appears.
    writeFile(dir / "settings.txt", "junk");
    Settings again;
    again.openReadOnly(dir.path, "second");
    EXPECT_EQ(again.getInt("a", -1), -1);
    EXPECT_EQ(readFile(dir / "settings.txt"), "junk");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"settings.txt"});
    Log::takeCaptured();
}

// A directory holding a player's stored progress (score 150, 1000 hints).
void storeProgress(const std::string& dir, int score = 150, int hints = 1000) {
    Settings s;
    s.open(dir);
    s.setInt("a", score);
    s.setInt("b", hints);
    s.setFloat("Scale_Ratio", 0.8f);
    ASSERT_TRUE(s.flush());
}

// Values the session set while no file was at hand meet the stored ones when
// the directory comes: a value that only gives back what the session first
// read (a default) never replaces a stored one, a counter gets the session's
// change added, and anything else set on purpose is the session's.
TEST(StoredSettingsFile, ALateDirectoryMergesTheSessionIntoTheStoredProgress) {
    struct Case {
        const char* what;
        bool counter, read;
        int session;  // what the session set, after reading the default 0 when `read`
        std::optional<int> stored;
        int expected;
    } cases[] = {
        {"a default given back", true, true, 0, 150, 150},
        {"a default given back, no counter", false, true, 0, 150, 150},
        {"a counter raised", true, true, 30, 150, 180},
        {"a counter lowered", true, true, -5, 150, 145},
        {"a counter, nothing stored", true, true, 30, std::nullopt, 30},
        {"a counter past the int range", true, true, INT_MAX, 150, INT_MAX},
        {"a counter below it", true, true, INT_MIN + 1, -150, INT_MIN},
        {"no counter, changed", false, true, 30, 150, 30},
        {"set without a read", true, false, 0, 150, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        filetest::TempDir dir;
        if (c.stored) {
            Settings s;
            s.open(dir.path);
            s.setInt("k", *c.stored);
            ASSERT_TRUE(s.flush());
        }
        Log::startCapture();
        Settings s;
        if (c.counter) s.declareCounter("k");
        s.open("");
        if (c.read) {
            EXPECT_EQ(s.getInt("k", 0), 0);
        }
        s.setInt("k", c.session);
        EXPECT_FALSE(s.flush());
        s.open(dir.path);
        EXPECT_EQ(s.getInt("k", -1), c.expected);
        Settings stored;
        stored.open(dir.path);
        EXPECT_EQ(stored.getInt("k", -1), c.expected);
        Log::takeCaptured();
    }
}

// The game's own sequence without a directory: launch (the two resets, score
// and hints read with their defaults), a pause that gives them back, and then
// the directory: the stored progress stays, the launch's resets go over it.
TEST(StoredSettingsFile, APauseBeforeALateDirectoryKeepsTheStoredProgress) {
    filetest::TempDir dir;
    storeProgress(dir.path);
    Log::startCapture();
    Settings s;
    s.declareCounter("a");
    s.declareCounter("b");
    s.open("");
    s.setFloat("Scale_Ratio", 1.0f);
    s.flush();
    const int score = s.getInt("a", 0), hints = s.getInt("b", 999);
    s.setInt("a", score);
    s.flush();
    s.setInt("b", hints);
    s.flush();
    EXPECT_EQ(s.getInt("a", 0), 0);
    s.open(dir.path);
    EXPECT_EQ(s.getInt("a"), 150);
    EXPECT_EQ(s.getInt("b"), 1000);
    Settings stored;
    stored.open(dir.path);
    EXPECT_EQ(stored.getInt("a"), 150);
    EXPECT_EQ(stored.getInt("b"), 1000);
    EXPECT_EQ(stored.getFloat("Scale_Ratio"), 1.0f);
    Log::takeCaptured();
}

// Every damaged file a launch finds is kept aside under a name of its own.
TEST(StoredSettingsFile, EachDamagedFileIsKeptAsideNoneReplacesAnother) {
    filetest::TempDir dir;
    const std::string first = storedProgress().substr(0, 30), second = "junk";
    Log::startCapture();
    for (const std::string& damaged : {first, second}) {
        filetest::writeFile(dir / "settings.txt", damaged);
        Settings s;
        s.open(dir.path);
        s.setInt("a", 1);
        ASSERT_TRUE(s.flush());
    }
    EXPECT_EQ(filetest::countLines(Log::takeCaptured(), "corrupt"), 2);
    EXPECT_EQ(readFile(dir / "settings.txt.corrupt"), first);
    EXPECT_EQ(readFile(dir / "settings.txt.corrupt-2"), second);
}

// Out of descriptors when the file is read (as under `prlimit --nofile=4`):
// nothing is known about the file, so it stays where it is, nothing is stored
// over it while the error lasts, and once it passes the next flush reads it
// and stores the session's values merged into it.
TEST(StoredSettingsFile, APassingReadErrorLeavesTheFileWhereItIs) {
    filetest::TempDir dir;
    storeProgress(dir.path);
    const std::string before = readFile(dir / "settings.txt");
    const int status = inChild([&] {
        Log::startCapture();
        Settings s;
        s.declareCounter("a");
        s.declareCounter("b");
        filetest::DescriptorsUsedUp used;
        if (used.error != EMFILE) return 1;
        s.open(dir.path);
        const std::vector<LogEntry> log = Log::takeCaptured();
        if (log.size() != 1 || filetest::countLines(log, "cannot be read now") != 1) return 2;
        if (s.isWritable()) return 3;
        // A launch and a pause: the defaults read and given back, a find, a hint.
        s.setFloat("Scale_Ratio", 1.0f);
        if (s.flush()) return 4;
        s.setInt("a", s.getInt("a", 0) + 10);
        s.setInt("b", s.getInt("b", 999) - 1);
        if (s.flush() || s.flush()) return 5;
        if (!Log::takeCaptured().empty()) return 6;  // said once
        used.release();
        if (!s.flush()) return 7;  // the error passed: read, merged, stored
        return s.getInt("a") == 160 && s.getInt("b") == 999 ? 0 : 8;
    });
    EXPECT_EQ(status, 0) << "see the codes in the child";
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"settings.txt"}) << "nothing moved aside";
    Settings stored;
    stored.open(dir.path);
    EXPECT_EQ(stored.getInt("a"), 160);
    EXPECT_EQ(stored.getInt("b"), 999);
    EXPECT_EQ(stored.getFloat("Scale_Ratio"), 1.0f);

    // While the error lasts the whole run, the file stays byte for byte.
    filetest::writeFile(dir / "settings.txt", before);
    EXPECT_EQ(inChild([&] {
                  Settings s;
                  filetest::DescriptorsUsedUp used;
                  s.open(dir.path);
                  s.setInt("a", s.getInt("a", 0));
                  s.setInt("b", s.getInt("b", 999));
                  return s.flush() ? 1 : 0;
              }),
              0);
    EXPECT_EQ(readFile(dir / "settings.txt"), before);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"settings.txt"});
}

// A write killed midway (here by the file size limit's signal, inside the
// write) leaves its temp file; the next open of the directory removes it,
// for the settings and for the share picture alike.
TEST(StoredSettingsFile, TempFilesOfAWriteKilledMidwayGoAtTheNextOpen) {
    filetest::TempDir dir;
    storeProgress(dir.path);
    const std::string before = readFile(dir / "settings.txt");
    auto killedWriting = [&](auto write) {
        const pid_t pid = fork();
        if (pid == 0) {
            Log::setStderrEnabled(false);
            struct rlimit none = {0, 0}, small = {64, 64};
            setrlimit(RLIMIT_CORE, &none);
            signal(SIGXFSZ, SIG_DFL);
            setrlimit(RLIMIT_FSIZE, &small);
            write();
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
    };
    ASSERT_TRUE(killedWriting([&] {
        Settings s;
        s.open(dir.path);
        for (int i = 0; i < 100; ++i) s.setInt("key" + std::to_string(i), i);
        s.flush();
    }));
    ASSERT_TRUE(killedWriting([&] {
        const std::string picture(4096, 'p');
        files::writeAtomically(dir / "Image_Save.png", picture.data(), picture.size());
    }));
    std::vector<std::string> temps;
    for (const std::string& name : dir.entries())
        if (name != "settings.txt") temps.push_back(name);
    ASSERT_EQ(temps.size(), 2u) << "the killed writes left their temp files";
    EXPECT_EQ(temps[0].rfind("Image_Save.png.", 0), 0u);
    EXPECT_EQ(temps[1].rfind("settings.txt.", 0), 0u);
    // The next launch comes later than the kill.
    const timespec earlier[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
    for (const std::string& t : temps) utimensat(AT_FDCWD, (dir / t).c_str(), earlier, AT_SYMLINK_NOFOLLOW);

    Log::startCapture();
    Settings s;
    s.open(dir.path);
    EXPECT_EQ(filetest::countLines(Log::takeCaptured(), "removed 2 temp files"), 1);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"settings.txt"});
    EXPECT_EQ(readFile(dir / "settings.txt"), before);
    EXPECT_EQ(s.getInt("a"), 150);
}

}  // namespace
