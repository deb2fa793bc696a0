// A Set that has returned must be on disk: these tests kill a writing process with SIGKILL, which
// gives it no chance to flush or close, and then look at what the file holds.
#include "platform/store/KeyValueStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "StoreTestSupport.h"

namespace engine {
namespace {

using testing::ScratchDir;

// Writes the label first and the counter second, then acknowledges; the parent can so check
// both that nothing acknowledged was lost and that the two keys stay in order.
[[noreturn]] void WriterChild(const std::filesystem::path& file, int ackFd) {
    KeyValueStore store(file);
    for (int i = store.GetInt("counter") + 1; i < 1000000; ++i) {
        store.SetString("label", "lap-" + std::to_string(i));
        store.SetInt("counter", i);
        if (::write(ackFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(3);
    }
    ::_exit(2);
}

std::string PragmaText(const std::filesystem::path& file, const char* pragma) {
    sqlite3* db = nullptr;
    std::string result = "<open failed>";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

bool ReadAck(int fd, int& value) {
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

TEST(KeyValueStoreCrash, AcknowledgedSetsSurviveSigkillAtVariousMoments) {
    struct Timing {
        int acksBeforeKill;
        useconds_t extraDelayMicros;
    };
    // Several rounds on one file, so later rounds also start from a store that was killed.
    const Timing timings[] = {{1, 0}, {2, 300}, {25, 0}, {60, 1500}, {150, 70}, {400, 0}};
    ScratchDir dir;
    const auto file = dir / "nested" / "progress.db";
    int previous = 0;
    for (const auto& timing : timings) {
        SCOPED_TRACE("kill after " + std::to_string(timing.acksBeforeKill) + " acks + " +
                     std::to_string(timing.extraDelayMicros) + "us");
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            WriterChild(file, fds[1]);
        }
        ::close(fds[1]);

        int lastAck = 0;
        int received = 0;
        bool childStopped = false;
        while (received < timing.acksBeforeKill) {
            if (!ReadAck(fds[0], lastAck)) {
                childStopped = true;
                break;
            }
            ++received;
        }
        if (timing.extraDelayMicros) ::usleep(timing.extraDelayMicros);
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Acknowledgements already in the pipe were sent after their Set returned, so they
        // count too.
        for (int ack; ReadAck(fds[0], ack);) lastAck = ack;
        ::close(fds[0]);
        ASSERT_FALSE(childStopped) << "writer stopped early, status " << status;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        ASSERT_GT(lastAck, previous);
        // Looked at before the store reopens it, so this is the state the kill left behind.
        EXPECT_EQ(PragmaText(file, "PRAGMA integrity_check"), "ok");
        EXPECT_EQ(PragmaText(file, "PRAGMA journal_mode"), "wal");

        KeyValueStore store(file);
        EXPECT_FALSE(store.MovedAsideFile().has_value());
        const int counter = store.GetInt("counter", -1);
        EXPECT_GE(counter, lastAck);
        // At most one Set can have finished without being acknowledged.
        EXPECT_LE(counter, lastAck + 1);
        const std::string label = store.GetString("label");
        EXPECT_TRUE(label == "lap-" + std::to_string(counter) ||
                    label == "lap-" + std::to_string(counter + 1))
            << label << " vs " << counter;
        previous = counter;
    }
}

}  // namespace
}  // namespace engine
