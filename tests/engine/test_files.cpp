// Stored files: what a read refuses, what an atomic write never touches, and
// the lock that keeps a second process from storing in the same directory.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "tests/engine/files_fixture.h"

namespace {

using namespace engine;
using files::ReadStatus;
using filetest::readFile;
using filetest::TempDir;
using filetest::writeFile;

// Each test works in a temporary directory of its own and with a fresh log capture, so file
// listings can be compared whole and log lines counted exactly.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test goes on to
        // build paths from an empty directory name.
        ASSERT_FALSE(dir_.path.empty());
        Log::startCapture();
    }
    void TearDown() override { Log::takeCaptured(); }
    // Counting takes the captured lines away, so each call covers only what was logged since the
    // last one. Two checks on the same lines would need one shared capture.
    int logged(const std::string& text) { return filetest::countLines(Log::takeCaptured(), text); }
    TempDir dir_;
};

TEST_F(FilesTest, ReadGivesTheBytesOfARegularFileOnly) {
    const std::string outside = dir_ / "outside";
    writeFile(outside, "secret");
    // The explicit length keeps the zero byte and what follows it; built from the literal alone
    // the string would end after "a". The read must give back all 4 bytes.
    writeFile(dir_ / "good", std::string("a\0b\n", 4));
    // The reads below allow 100 bytes, so this file sits exactly on the limit and the next one is
    // a single byte over it.
    writeFile(dir_ / "exact", std::string(100, 'x'));
    writeFile(dir_ / "big", std::string(101, 'x'));
    ASSERT_EQ(symlink(outside.c_str(), (dir_ / "link").c_str()), 0);
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
    ASSERT_EQ(mkdir((dir_ / "dir").c_str(), 0755), 0);
    writeFile(dir_ / "file", "x");
    struct Case {
        std::string path;
        ReadStatus status;
        size_t size;
    } cases[] = {
        {dir_ / "good", ReadStatus::Ok, 4},
        {dir_ / "exact", ReadStatus::Ok, 100},  // maxBytes itself is allowed
        {dir_ / "big", ReadStatus::TooLarge, 0},
        {dir_ / "absent", ReadStatus::Missing, 0},
        {dir_ / "no/such/dir", ReadStatus::Missing, 0},
        {dir_ / "file/under", ReadStatus::Missing, 0},  // a file on the way
        {dir_ / "link", ReadStatus::NotRegular, 0},      // not followed, even to a good file
        {dir_ / "fifo", ReadStatus::NotRegular, 0},      // no writer: a blocking open would hang here
        {dir_ / "dir", ReadStatus::NotRegular, 0},
        {"/dev/zero", ReadStatus::NotRegular, 0},        // would never end
    };
    for (const Case& c : cases) {
        // The buffer starts with three stale bytes. A refused read must leave it empty, so a
        // caller that overlooks the status cannot take old contents for the file's.
        std::vector<uint8_t> out = {1, 2, 3};
        EXPECT_EQ(files::readRegularFile(c.path, 100, out), c.status) << c.path;
        EXPECT_EQ(out.size(), c.size) << c.path;
    }
    std::vector<uint8_t> out;
    ASSERT_EQ(files::readRegularFile(dir_ / "good", 100, out), ReadStatus::Ok);
    EXPECT_EQ(std::string(out.begin(), out.end()), std::string("a\0b\n", 4));
}

TEST_F(FilesTest, AFileTheUserMayNotReadIsUnreadableWithItsReason) {
    const std::string path = dir_ / "locked";
    writeFile(path, "a=120");
    // Root may read a file whatever its mode, so the check has to run as an ordinary user, and the
    // file is prepared for that user first.
    filetest::ownAsChild(path);
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    // The lambda's result comes back as the status: 0 means all held, 1 a wrong read status, 2 a
    // wrong error number and 3 bytes left in the buffer.
    const int status = filetest::asOrdinaryUser([&] {
        std::vector<uint8_t> out;
        int error = 0;
        if (files::readRegularFile(path, 100, out, &error) != ReadStatus::Unreadable) return 1;
        if (error != EACCES) return 2;
        return out.empty() ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
}

TEST_F(FilesTest, WriteCreatesOrReplacesAndNeverWritesTheOldFileInPlace) {
    const std::string path = dir_ / "Image_Save.png";
    ASSERT_TRUE(files::writeAtomically(path, "first", 5));
    EXPECT_EQ(readFile(path), "first");
    // A second name for the old file: a write in place would change it too.
    ASSERT_EQ(link(path.c_str(), (dir_ / "old").c_str()), 0);
    ASSERT_TRUE(files::writeAtomically(path, "second!", 7));
    EXPECT_EQ(readFile(path), "second!");
    // The second name still leads to the old file's data. It keeps "first" only because the new
    // content went to another file that then took over the name.
    EXPECT_EQ(readFile(dir_ / "old"), "first");
    // Zero bytes are valid content: the write succeeds and leaves an empty file, and is not
    // treated as nothing to do.
    ASSERT_TRUE(files::writeAtomically(path, "", 0));
    EXPECT_EQ(readFile(path), "");
    EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"Image_Save.png", "old"})) << "no temp file is left";
    EXPECT_EQ(logged(""), 0);
}

// Links, FIFOs and directories planted at the file's name or at the temp
// names earlier writers used: nothing outside is written, nothing planted is
// replaced, and nothing blocks.
TEST_F(FilesTest, PlantedLinksFifosAndDirectoriesAreNeverWrittenThroughOrReplaced) {
    enum Plant { Symlink, DanglingSymlink, Fifo, Directory, Device };
    struct Case {
        const char* what;
        Plant plant;
        // At the target the write must be refused; at the old temp names it must go through
        // without touching what lies there.
        bool atTarget;  // else at the old fixed temp names
    } cases[] = {
        {"symlink at the target", Symlink, true},
        {"dangling symlink at the target", DanglingSymlink, true},
        {"FIFO at the target", Fifo, true},
        {"directory at the target", Directory, true},
        {"device node at the target", Device, true},
        {"symlinks at .tmp and .part", Symlink, false},
        {"FIFOs at .tmp and .part", Fifo, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new directory for each case keeps the planted entries apart and lets the listing at
        // the end be exact.
        TempDir dir;
        const std::string path = dir / "shot.png";
        const std::string outside = dir / "outside";
        writeFile(outside, "keep me");
        std::vector<std::string> planted = c.atTarget ? std::vector<std::string>{path}
                                                      : std::vector<std::string>{path + ".tmp", path + ".part"};
        // The result of every planting is gathered here, so with two names a failure at either one
        // is seen.
        bool made = true;
        for (const std::string& p : planted) {
            switch (c.plant) {
                case Symlink: made &= symlink(outside.c_str(), p.c_str()) == 0; break;
                case DanglingSymlink: made &= symlink((dir / "nothing").c_str(), p.c_str()) == 0; break;
                case Fifo: made &= mkfifo(p.c_str(), 0644) == 0; break;
                case Directory: made &= mkdir(p.c_str(), 0755) == 0; break;
                case Device: made &= mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0; break;  // /dev/full
            }
        }
        // Making a device node takes a privilege the test may not have, so only that case may be
        // skipped. With the other kinds a failed planting is an error, as the case would otherwise
        // pass without testing anything.
        if (!made && c.plant == Device) {
            std::printf("  (skipped the device node: mknod needs CAP_MKNOD here)\n");
            continue;
        }
        ASSERT_TRUE(made);
        struct stat before;
        // lstat looks at the planted entry itself. stat would follow a link, report the inode of
        // the file behind it, and fail on the dangling one.
        ASSERT_EQ(lstat(planted[0].c_str(), &before), 0);
        Log::takeCaptured();

        const bool ok = files::writeAtomically(path, "picture", 7);
        EXPECT_EQ(readFile(outside), "keep me");
        EXPECT_EQ(access((dir / "nothing").c_str(), F_OK), -1) << "a dangling link was followed";
        struct stat after;
        ASSERT_EQ(lstat(planted[0].c_str(), &after), 0);
        // An equal inode number shows that the name still leads to the same entry. A rename over
        // it would have put the new file's inode there.
        EXPECT_EQ(after.st_ino, before.st_ino) << "the planted entry was replaced";
        // A refusal must be reported in exactly one line. In the other branch the write picks a
        // temp name that does not meet the planted ones, so it succeeds and has nothing to report.
        if (c.atTarget) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(logged("left alone"), 1);
        } else {
            EXPECT_TRUE(ok);
            EXPECT_EQ(readFile(path), "picture");
            EXPECT_EQ(logged(""), 0);
        }
        // Only what was there before, and the file itself when it was written.
        std::vector<std::string> expected = {"outside"};
        // Cutting off the directory and its slash leaves the bare name: with the directory
        // "/tmp/x", 6 characters long, "/tmp/x/shot.png" is cut at 7 and gives "shot.png".
        for (const std::string& p : planted) expected.push_back(p.substr(dir.path.size() + 1));
        // When the plant is at the target, its name is already in the list, so it is added only
        // for the cases where the write created it.
        if (!c.atTarget) expected.push_back("shot.png");
        // The listing is compared as a whole vector, so the order of the expected names counts.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(dir.entries(), expected);
    }
}

TEST_F(FilesTest, AFailedWriteKeepsThePreviousFileLeavesNoTempAndSaysSoOnce) {
    const std::string path = dir_ / "settings.txt";
    writeFile(path, "old");
    filetest::ownAsChild(path);
    // Without write permission on the directory no temp file can be created in it, which makes the
    // write fail before the old file is involved. Root would not be stopped by this, hence the
    // ordinary user below.
    ASSERT_EQ(chmod(dir_.path.c_str(), 0555), 0);
    const int status = filetest::asOrdinaryUser([&] {
        // The capture is started and read inside the lambda, next to the write whose line it is to
        // catch. The return codes tell apart a write that succeeded, a wrong number or priority of
        // lines, and a wrong text.
        Log::startCapture();
        if (files::writeAtomically(path, "new", 3)) return 1;
        const std::vector<LogEntry> log = Log::takeCaptured();
        if (log.size() != 1 || log[0].priority != LogPriority::Error) return 2;
        if (log[0].text.find("previous file kept") == std::string::npos) return 3;
        return 0;
    });
    // The write permission comes back before any assertion can end the test, so the directory's
    // entries can be removed again.
    chmod(dir_.path.c_str(), 0755);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(dir_.entries(), std::vector<std::string>{"settings.txt"});
}

// Writers in several threads of several processes on one name, with a reader
// looking all the time: every write succeeds and the reader only ever sees one
// whole written content.
TEST_F(FilesTest, ConcurrentWritersNeverShowAPartialFileAndNeverFail) {
    const std::string path = dir_ / "settings.txt";
    // One writer's content is a single repeated letter. Writer 1 in round 2 gives 50 + (37 + 22) %
    // 4000 = 109 times 'B', so a mix of two writers shows as a second letter.
    auto content = [](int writer, int round) {
        // Sizes differ, so a mix of two writes shows in the length or the bytes.
        return std::string(size_t(50 + (writer * 37 + round * 11) % 4000), char('A' + writer));
    };
    // The file must exist before the first child starts, since the reader below accepts nothing
    // but Ok and would stop on a missing file.
    ASSERT_TRUE(files::writeAtomically(path, "start", 5));
    // With two threads in each child this makes 6 writers of 300 rounds, 1800 writes in all on one
    // name.
    constexpr int kProcesses = 3, kRounds = 300;
    std::vector<pid_t> children;
    for (int w = 0; w < kProcesses; ++w) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            Log::setStderrEnabled(false);
            std::atomic<int> failed{0};
            // The second thread takes the writer number w + 3, so no two writers share a letter:
            // child 0 writes 'A' and 'D', child 2 writes 'C' and 'F'.
            std::thread second([&] {
                for (int r = 0; r < kRounds; ++r) {
                    const std::string c = content(w + kProcesses, r);
                    failed += !files::writeAtomically(path, c.data(), c.size());
                }
            });
            for (int r = 0; r < kRounds; ++r) {
                const std::string c = content(w, r);
                failed += !files::writeAtomically(path, c.data(), c.size());
            }
            second.join();
            // _exit ends the child on the spot. A normal return would carry on with the rest of
            // the test in the child and run the destructors of objects that the parent is still
            // using, the temporary directory among them.
            _exit(failed == 0 ? 0 : 1);
        }
        children.push_back(pid);
    }
    int reads = 0, bad = 0;
    // A value of -1 marks a child that has not been collected yet; it turns into the exit code
    // once the child has ended.
    std::vector<int> exitCodes(children.size(), -1);
    bool running = true;
    while (running) {
        std::vector<uint8_t> out;
        ASSERT_EQ(files::readRegularFile(path, 1 << 20, out), ReadStatus::Ok);
        const std::string got(out.begin(), out.end());
        ++reads;
        // Whole content is either the first write or at least 50 bytes of one letter from 'A' to
        // 'F'. The size is tested first, so got[0] is not looked at when the string is empty.
        const bool whole = got == "start" ||
                           (got.size() >= 50 && got.find_first_not_of(got[0]) == std::string::npos &&
                            got[0] >= 'A' && got[0] < 'A' + 2 * kProcesses);
        bad += !whole;
        running = false;
        for (size_t i = 0; i < children.size(); ++i) {
            // A collected child must not be waited for again, because its process id no longer
            // belongs to this test.
            if (exitCodes[i] >= 0) continue;
            int status = 0;
            // With WNOHANG a result of 0 means the child is still running, so the reader goes
            // round again instead of blocking here.
            if (waitpid(children[i], &status, WNOHANG) == 0) {
                running = true;
            } else {
                // A child killed by a signal has no exit code and gets 128, which differs from 0
                // and so fails the check below.
                exitCodes[i] = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
        }
    }
    EXPECT_EQ(exitCodes, std::vector<int>(children.size(), 0)) << "a write failed";
    EXPECT_EQ(bad, 0) << "of " << reads << " reads";
    EXPECT_EQ(dir_.entries(), std::vector<std::string>{"settings.txt"});
}

TEST_F(FilesTest, ConcurrentWritersAllSucceed) {
    const std::string path = dir_ / "shot.png";
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    // This time the writers share one process, so temp names that differed only by process id
    // would collide. Thread t writes 1000 + t bytes of its own letter.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            const std::string c(size_t(1000 + t), char('a' + t));
            for (int r = 0; r < 200; ++r) failed += !files::writeAtomically(path, c.data(), c.size());
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failed.load(), 0);
    const std::string got = readFile(path);
    ASSERT_GE(got.size(), 1000u);
    // The length tells which thread wrote last and so which letter must fill the file: 1003 bytes
    // have to be all 'd'. The size check above keeps the subtraction from wrapping round.
    EXPECT_EQ(got, std::string(got.size(), char('a' + (got.size() - 1000))));
    EXPECT_EQ(dir_.entries(), std::vector<std::string>{"shot.png"});
}

TEST_F(FilesTest, WritableDirectoryIsProbedForReal) {
    std::string why;
    // Missing parents are created on the way, so asking about a directory also makes it.
    EXPECT_TRUE(files::isWritableDirectory(dir_ / "new/nested", why)) << why;
    struct stat st;
    EXPECT_EQ(stat((dir_ / "new/nested").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_TRUE(dir_.entries() == std::vector<std::string>{"new"}) << "the probe file is removed";
    EXPECT_TRUE(std::filesystem::is_empty(dir_ / "new/nested"));

    writeFile(dir_ / "plain", "x");
    EXPECT_FALSE(files::isWritableDirectory(dir_ / "plain", why));
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(files::isWritableDirectory("", why));
    EXPECT_FALSE(files::isWritableDirectory("/proc/self", why)) << "no file can be created in /proc even by root";

    // The mode takes away the right to create files, and as root would pass regardless, the
    // question is put as an ordinary user. A status of 1 means the directory was accepted, 2 that
    // it was refused without a reason.
    ASSERT_EQ(chmod(dir_.path.c_str(), 0555), 0);
    const int status = filetest::asOrdinaryUser([&] {
        std::string reason;
        return files::isWritableDirectory(dir_.path, reason) ? 1 : reason.empty() ? 2 : 0;
    });
    chmod(dir_.path.c_str(), 0755);
    EXPECT_EQ(status, 0);
}

// Every file moved aside keeps its bytes under a name of its own: a second
// damaged file never replaces the first. The newest five of a reason stay.
TEST_F(FilesTest, MoveAsideNeverReplacesAnEarlierOneAndKeepsTheNewestFive) {
    const std::string path = dir_ / "settings.txt";
    // Not ours: a leading zero is no number of ours, and another reason counts apart.
    writeFile(path + ".corrupt-010", "planted");
    writeFile(path + ".unreadable", "other reason");
    std::string movedTo;
    // The first file moved aside gets the plain name and numbering starts at 2, so generation g is
    // found at index g - 1.
    const char* names[] = {".corrupt", ".corrupt-2", ".corrupt-3", ".corrupt-4", ".corrupt-5", ".corrupt-6", ".corrupt-7"};
    for (int g = 1; g <= 7; ++g) {
        // From the sixth round on, an old file is dropped for each new one. Its name becomes free
        // but is not used again: generation 7 goes to -7 although the plain name is vacant by
        // then.
        writeFile(path, "generation " + std::to_string(g));
        ASSERT_TRUE(files::moveAside(path, "corrupt", movedTo)) << g;
        EXPECT_EQ(movedTo, path + names[g - 1]);
        EXPECT_EQ(access(path.c_str(), F_OK), -1);
    }
    // Seven were moved and five stay, so the plain name and -2 are gone. The planted -010 and the
    // file of the other reason are neither counted nor removed.
    EXPECT_EQ(dir_.entries(), (std::vector<std::string>{"settings.txt.corrupt-010", "settings.txt.corrupt-3",
                                                        "settings.txt.corrupt-4", "settings.txt.corrupt-5",
                                                        "settings.txt.corrupt-6", "settings.txt.corrupt-7",
                                                        "settings.txt.unreadable"}));
    for (int g = 3; g <= 7; ++g) EXPECT_EQ(readFile(path + names[g - 1]), "generation " + std::to_string(g));
    EXPECT_EQ(readFile(path + ".corrupt-010"), "planted");
    EXPECT_EQ(readFile(path + ".unreadable"), "other reason");

    // A planted link at the next number's name is stepped round, never
    // followed, and neither counted among those kept nor removed.
    const std::string link = path + ".corrupt-8";
    ASSERT_EQ(symlink((dir_ / "elsewhere").c_str(), link.c_str()), 0);
    writeFile(path, "generation 9");
    // Number 8 is taken by the link, so the file goes to 9. The five kept are now 4, 5, 6, 7 and
    // 9, and 3 is the one that goes; had the link been counted, 4 would have gone too.
    ASSERT_TRUE(files::moveAside(path, "corrupt", movedTo));
    EXPECT_EQ(movedTo, path + ".corrupt-9");
    EXPECT_EQ(readFile(movedTo), "generation 9");
    struct stat st;
    EXPECT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(access((dir_ / "elsewhere").c_str(), F_OK), -1);
    EXPECT_EQ(access((path + ".corrupt-4").c_str(), F_OK), 0) << "the link took a kept one's place";
    EXPECT_EQ(access((path + ".corrupt-3").c_str(), F_OK), -1);

    // The first of a reason takes the plain name.
    writeFile(path, "unreadable 2");
    // The plain name for this reason has been taken since the start of the test, so the second one
    // gets -2 and the first keeps its bytes.
    ASSERT_TRUE(files::moveAside(path, "unreadable", movedTo));
    EXPECT_EQ(movedTo, path + ".unreadable-2");
    EXPECT_EQ(readFile(path + ".unreadable"), "other reason");
}

// What a killed write leaves ("<name>.<12 hex>.tmp", a regular file of ours,
// unlocked, not brand new) goes; everything else in the directory stays.
TEST_F(FilesTest, OnlyStaleTempFilesOfOursAreRemoved) {
    const std::string outside = dir_ / "outside";
    writeFile(outside, "keep");
    // The kinds after Regular each break one condition for removal: lock, age, file type or owner.
    // Their names match the pattern, so the name alone cannot be what saves them.
    enum Plant { Regular, Locked, Fresh, Link, Fifo, Directory, OtherUser };
    struct Case {
        std::string name;
        Plant plant;
        bool removed;
    } cases[] = {
        {"settings.txt.0123456789ab.tmp", Regular, true},
        {"Image_Save.png.ffffffffffff.tmp", Regular, true},
        {".probe.000000000000.tmp", Regular, true},
        {"settings.txt.0123456789ab.tmp.x", Regular, false},
        {"settings.txt.0123456789AB.tmp", Regular, false},  // not our digits
        {"settings.txt.0123456789a.tmp", Regular, false},
        {"settings.txt.tmp", Regular, false},
        {".0123456789ab.tmp", Regular, false},  // no name before it
        {"notes.tmp", Regular, false},
        {"settings.txt", Regular, false},
        {"settings.txt.111111111111.tmp", Locked, false},  // a writer still at it
        {"settings.txt.222222222222.tmp", Fresh, false},   // maybe not locked yet
        {"settings.txt.333333333333.tmp", Link, false},
        {"settings.txt.444444444444.tmp", Fifo, false},
        {"settings.txt.555555555555.tmp", Directory, false},
        {"settings.txt.666666666666.tmp", OtherUser, false},
    };
    int lockFd = -1;
    // The pair holds the access and the modification time, both a minute back, so that age is no
    // reason to spare a file.
    const timespec old[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
    for (const Case& c : cases) {
        const std::string path = dir_ / c.name;
        switch (c.plant) {
            case Regular: case Locked: case Fresh: case OtherUser: writeFile(path, "partial"); break;
            case Link: ASSERT_EQ(symlink(outside.c_str(), path.c_str()), 0); break;
            case Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); break;
            case Directory: ASSERT_EQ(mkdir(path.c_str(), 0755), 0); break;
        }
        if (c.plant == Locked) {
            // The lock lasts as long as this descriptor stays open. An flock taken through another
            // open of the same file conflicts with it even within one process, so the removal
            // meets it as it would meet another writer's.
            lockFd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(lockFd, 0);
            ASSERT_EQ(flock(lockFd, LOCK_EX), 0);
        }
        // Only root can plant another user's file; elsewhere the case has nothing to show.
        if (c.plant == OtherUser && (geteuid() != 0 || chown(path.c_str(), filetest::kNobody, filetest::kNobody) != 0)) {
            // Left in place, the file would belong to the current user and be removed as stale,
            // and the count of 3 below would be wrong.
            ASSERT_EQ(unlink(path.c_str()), 0);
        }
        // The flag ages a link itself and not the file it points to. The fresh one is left out and
        // keeps the time of its creation just now.
        if (c.plant != Fresh) utimensat(AT_FDCWD, path.c_str(), old, AT_SYMLINK_NOFOLLOW);
    }
    EXPECT_EQ(files::removeStaleTemps(dir_.path), 3u);
    for (const Case& c : cases) {
        struct stat st;
        // lstat makes a link count as present by itself, whatever it leads to.
        const bool there = lstat((dir_ / c.name).c_str(), &st) == 0;
        if (c.plant == OtherUser && geteuid() != 0) continue;
        EXPECT_EQ(there, !c.removed) << c.name;
    }
    EXPECT_EQ(readFile(outside), "keep");
    // Closing the only descriptor gives up the lock. The file's age was set back earlier, so the
    // lock was the last thing that protected it.
    close(lockFd);
    // Its writer gone, the locked one is stale too.
    EXPECT_EQ(files::removeStaleTemps(dir_.path), 1u);
    EXPECT_EQ(access((dir_ / "settings.txt.111111111111.tmp").c_str(), F_OK), -1);
    EXPECT_EQ(logged(""), 0);
}

TEST_F(FilesTest, OnlyOneProcessHoldsTheDirectoryLock) {
    // One pipe carries the child's answer to the parent, the other the parent's leave to end. They
    // fix the order of steps without any sleeping.
    int ready[2], done[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        files::DirectoryLock lock;
        long holder = 0;
        std::string why;
        // The result travels as one byte, so the parent can tell a child that failed to lock from
        // one that never answered.
        const char ok = lock.tryAcquire(dir_.path, holder, why) ? 1 : 0;
        if (write(ready[1], &ok, 1) != 1) _exit(2);
        char byte;
        // The child waits here with the lock held until the parent has made its attempt. It then
        // ends without releasing it, leaving that to the system.
        if (read(done[0], &byte, 1) != 1) _exit(3);
        _exit(0);
    }
    char ok = 0;
    // This read blocks until the child has tried, so the parent's own attempt cannot come too
    // early.
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1) << "the first process could not lock";

    files::DirectoryLock second;
    long holder = 0;
    std::string why;
    EXPECT_FALSE(second.tryAcquire(dir_.path, holder, why));
    EXPECT_EQ(holder, long(pid)) << "the line can name the holder";
    EXPECT_FALSE(second.held());

    const char byte = 1;
    ASSERT_EQ(write(done[1], &byte, 1), 1);
    // Waiting for the child's end makes sure its descriptors are closed and the lock is free
    // before the next attempt.
    waitpid(pid, nullptr, 0);
    // The holder is gone (however it ended): the lock is free.
    EXPECT_TRUE(second.tryAcquire(dir_.path, holder, why)) << why;
    // After a success the holder is the caller itself, so the value left by the refused attempt
    // has been overwritten.
    EXPECT_EQ(holder, long(getpid()));
    for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST_F(FilesTest, ALockFileThatIsALinkIsRefused) {
    writeFile(dir_ / "outside", "keep");
    ASSERT_EQ(symlink((dir_ / "outside").c_str(), (dir_ / ".lock").c_str()), 0);
    files::DirectoryLock lock;
    long holder = 0;
    std::string why;
    EXPECT_FALSE(lock.tryAcquire(dir_.path, holder, why));
    // The refusal comes from the link and not from another process, so there is no holder to name
    // and the 0 set above becomes -1.
    EXPECT_EQ(holder, -1);
    EXPECT_FALSE(why.empty());
    // Writing a process id through the link would have changed this file, so its unchanged content
    // shows the link was not followed for writing.
    EXPECT_EQ(readFile(dir_ / "outside"), "keep");
}

}  // namespace
