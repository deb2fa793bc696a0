// A sound store on a disk that will not take writes: a read-only folder, a full disk. Each case
// runs in a child process, which can drop root's rights or lower its file-size limit without
// touching the rest of the test program.
#include <gtest/gtest.h>
#include <signal.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>

#include "StoreTestSupport.h"
#include "platform/store/KeyValueStore.h"

namespace engine {
namespace {

using testing::ReadFile;
using testing::ScratchDir;

// Runs `check` in a child process; returns what it reported as wrong ("" when all held).
std::string InChild(const std::function<std::string()>& check) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "pipe failed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        std::string problems;
        try {
            problems = check();
        } catch (const std::exception& e) {
            problems = std::string("threw: ") + e.what();
        }
        if (::write(pipeFds[1], problems.data(), problems.size()) < 0) ::_exit(3);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) report.append(buffer, size_t(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (the child ended abnormally)";
    return report;
}

// Counts the warnings that say progress is not being saved.
struct NotSavingCounter {
    std::ostringstream stream;
    NotSavingCounter() {
        auto logger =
            std::make_shared<spdlog::logger>("count", std::make_shared<spdlog::sinks::ostream_sink_st>(stream));
        spdlog::set_default_logger(logger);
    }
    int Count() {
        int count = 0;
        std::string text = stream.str();
        for (size_t at = 0; (at = text.find("progress is not being saved", at)) != std::string::npos; ++at) ++count;
        return count;
    }
};

#define CHILD_EXPECT(cond)                                         \
    do {                                                           \
        if (!(cond)) problems += std::string(" failed: ") + #cond; \
    } while (0)

class StoreUnwritableTest : public ::testing::Test {
protected:
    void SetUp() override {
        KeyValueStore store(m_file);
        store.SetInt("CurrentLevel", 12);
        store.SetString("car", "red");
    }
    ScratchDir m_dir;
    std::filesystem::path m_file = m_dir / "store.sqlite";
};

TEST_F(StoreUnwritableTest, AReadOnlyFolderIsPlayedFromWithOneWarningAndLeftAsItWas) {
    const std::string before = ReadFile(m_file);
    ::chmod(m_dir.Path().c_str(), 0555);
    ::chmod(m_file.c_str(), 0644);
    std::string report = InChild([&] {
        std::string problems;
        // Root writes anywhere; an ordinary user is what a read-only folder stops.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return std::string("cannot drop root");
        NotSavingCounter log;
        KeyValueStore store(m_file);
        CHILD_EXPECT(store.GetInt("CurrentLevel", 0) == 12);
        CHILD_EXPECT(store.GetString("car") == "red");
        for (int i = 0; i < 20; ++i) store.SetInt("CurrentLevel", 13 + i);
        CHILD_EXPECT(store.GetInt("CurrentLevel", 0) == 32);
        CHILD_EXPECT(!store.MovedAsideFile());
        CHILD_EXPECT(log.Count() == 1);
        return problems;
    });
    ::chmod(m_dir.Path().c_str(), 0700);
    EXPECT_EQ(report, "");
    EXPECT_EQ(ReadFile(m_file), before);
    EXPECT_FALSE(std::filesystem::exists(m_file.string() + ".corrupt-1"));
}

TEST_F(StoreUnwritableTest, AFullDiskAtOpenOrLaterIsOneWarningAndTheSessionReadsBackItsWrites) {
    for (bool fullAtOpen : {true, false}) {
        SCOPED_TRACE(fullAtOpen ? "full at open" : "full after open");
        std::string report = InChild([&] {
            std::string problems;
            // Writes past the file-size limit fail the way writes to a full disk do.
            ::signal(SIGXFSZ, SIG_IGN);
            rlimit none{0, 0};
            NotSavingCounter log;
            if (fullAtOpen) ::setrlimit(RLIMIT_FSIZE, &none);
            KeyValueStore store(m_file);
            if (!fullAtOpen) ::setrlimit(RLIMIT_FSIZE, &none);
            CHILD_EXPECT(store.GetInt("CurrentLevel", 0) == 12);
            for (int i = 0; i < 50; ++i) store.SetString("note" + std::to_string(i), std::string(5000, 'x'));
            store.SetInt("ChangedLanes", 1);
            CHILD_EXPECT(store.GetInt("ChangedLanes", 0) == 1);
            CHILD_EXPECT(store.GetString("note49").size() == 5000);
            CHILD_EXPECT(store.GetInt("CurrentLevel", 0) == 12);
            CHILD_EXPECT(log.Count() == 1);
            return problems;
        });
        EXPECT_EQ(report, "");
        KeyValueStore after(m_file);
        EXPECT_EQ(after.GetInt("CurrentLevel", 0), 12);
        EXPECT_FALSE(after.MovedAsideFile());
    }
}

// Held writes are not lost to a disk that fills up before they are committed: the commit moves
// the session into memory with them, and they read back for the rest of it.
TEST_F(StoreUnwritableTest, AFullDiskAtCommitKeepsTheHeldWritesForTheSession) {
    std::string report = InChild([&] {
        std::string problems;
        ::signal(SIGXFSZ, SIG_IGN);
        NotSavingCounter log;
        KeyValueStore store(m_file);
        store.SetHoldingWrites(true);
        store.SetInt("CurrentLevel", 13);
        for (int i = 0; i < 50; ++i) store.SetString("note" + std::to_string(i), std::string(5000, 'x'));
        store.DeleteKey("car");
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_FSIZE, &none);
        CHILD_EXPECT(store.Commit());
        CHILD_EXPECT(!store.HasHeldWrites());
        CHILD_EXPECT(store.GetInt("CurrentLevel", 0) == 13);
        CHILD_EXPECT(store.GetString("note49").size() == 5000);
        CHILD_EXPECT(!store.HasKey("car"));
        CHILD_EXPECT(store.CommitCount() == 0);
        CHILD_EXPECT(log.Count() == 1);
        return problems;
    });
    EXPECT_EQ(report, "");
    // Nothing of the failed commit reached the file: it holds the values from before it.
    KeyValueStore after(m_file);
    EXPECT_EQ(after.GetInt("CurrentLevel", 0), 12);
    EXPECT_EQ(after.GetString("car"), "red");
    EXPECT_FALSE(after.HasKey("note0"));
}

}  // namespace
}  // namespace engine
