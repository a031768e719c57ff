// A temporary directory for stored-file tests, and children that run as an
// ordinary user (root reads mode-000 files and writes read-only directories).
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"

namespace filetest {

constexpr uid_t kNobody = 65534;

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

// Owned by the user the children run as, so they may create files in it.
struct TempDir {
    TempDir() {
        char pattern[] = "/tmp/filestest-XXXXXX";
        if (mkdtemp(pattern)) path = pattern;
        if (geteuid() == 0 && !path.empty() && chown(path.c_str(), kNobody, kNobody) != 0) path.clear();
    }
    ~TempDir() {
        if (path.empty()) return;
        chmod(path.c_str(), 0755);
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string operator/(const std::string& name) const { return path + "/" + name; }
    // Names in the directory, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string path;
};

// Makes a file as the children's user would have made it.
inline void ownAsChild(const std::string& path) {
    if (geteuid() == 0 && lchown(path.c_str(), kNobody, kNobody) != 0) ADD_FAILURE() << "cannot chown " << path;
}

// Runs fn in a child process as an ordinary user and returns its exit status
// (0 for success; the child's own failures come back as other codes).
template <class Fn>
int asOrdinaryUser(Fn fn) {
    const pid_t pid = fork();
    if (pid == 0) {
        engine::Log::setStderrEnabled(false);
        if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(120);
        if (geteuid() == 0) _exit(121);
        _exit(fn());
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Holds every file descriptor the process may still open, so that the next
// open fails with EMFILE (as under `prlimit --nofile=4`), until release(),
// which also gives back the soft limit (lowered to at most 256 meanwhile).
struct DescriptorsUsedUp {
    DescriptorsUsedUp() {
        getrlimit(RLIMIT_NOFILE, &before);
        struct rlimit limit = before;
        limit.rlim_cur = std::min<rlim_t>(limit.rlim_cur, 256);
        setrlimit(RLIMIT_NOFILE, &limit);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held.push_back(fd);
        error = errno;
    }
    ~DescriptorsUsedUp() { release(); }
    DescriptorsUsedUp(const DescriptorsUsedUp&) = delete;
    DescriptorsUsedUp& operator=(const DescriptorsUsedUp&) = delete;
    void release() {
        for (int fd : held) ::close(fd);
        held.clear();
        setrlimit(RLIMIT_NOFILE, &before);
    }
    std::vector<int> held;
    int error = 0;  // what the last open failed with: EMFILE
    struct rlimit before;
};

inline int countLines(const std::vector<engine::LogEntry>& log, const std::string& text) {
    int n = 0;
    for (const engine::LogEntry& e : log) n += e.text.find(text) != std::string::npos;
    return n;
}

}  // namespace filetest
