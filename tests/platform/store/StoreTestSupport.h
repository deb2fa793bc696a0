#pragma once
// Helpers shared by the store tests: a private scratch folder per test, raw file access for
// preparing damaged stores and checking what was left on disk, and the acknowledgements a
// writing child sends before it is killed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "support/ScratchDir.h"

namespace engine::testing {

struct ScratchDir : testsupport::ScratchDir {
    ScratchDir() : testsupport::ScratchDir("lanerush-store") {}
};

inline void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << file;
}

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads one int a child wrote to the pipe; false at its end.
inline bool ReadAck(int fd, int& value) {
    std::size_t got = 0;
    auto* bytes = reinterpret_cast<char*>(&value);
    while (got < sizeof value) {
        const ssize_t n = ::read(fd, bytes + got, sizeof value - got);
        if (n == 0) return false;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

struct KilledWriter {
    int lastAck = 0;      // the last value acknowledged, those still in the pipe included
    int received = 0;     // acknowledgements read before the kill
    bool killed = false;  // the child ended by the SIGKILL, not on its own
};

// Forks `writer(ackFd)`, waits for `acks` acknowledgements (and `delayMicros` more), then kills
// it with SIGKILL, which gives it no chance to flush or close.
inline KilledWriter KillAfterAcks(int acks, useconds_t delayMicros, const std::function<void(int)>& writer) {
    KilledWriter result;
    int fds[2];
    if (::pipe(fds) != 0) return result;
    const pid_t child = ::fork();
    if (child < 0) return result;
    if (child == 0) {
        ::close(fds[0]);
        writer(fds[1]);
        ::_exit(2);
    }
    ::close(fds[1]);
    while (result.received < acks && ReadAck(fds[0], result.lastAck)) ++result.received;
    if (delayMicros) ::usleep(delayMicros);
    ::kill(child, SIGKILL);
    int status = 0;
    const bool waited = ::waitpid(child, &status, 0) == child;
    // Acknowledgements already in the pipe were sent after what they acknowledge returned, so
    // they count too.
    for (int ack; ReadAck(fds[0], ack);) result.lastAck = ack;
    ::close(fds[0]);
    result.killed = waited && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return result;
}

}  // namespace engine::testing
