// A Set that has returned must be on disk: these tests kill a writing process with SIGKILL, which
// gives it no chance to flush or close, and then look at what the file holds.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <string>

#include "StoreTestSupport.h"
#include "platform/store/KeyValueStore.h"

namespace engine {
namespace {

using testing::KillAfterAcks;
using testing::KilledWriter;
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
        if (sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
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
        const KilledWriter run =
            KillAfterAcks(timing.acksBeforeKill, timing.extraDelayMicros, [&](int ackFd) { WriterChild(file, ackFd); });
        ASSERT_EQ(run.received, timing.acksBeforeKill) << "writer stopped early";
        ASSERT_TRUE(run.killed);
        const int lastAck = run.lastAck;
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
        EXPECT_TRUE(label == "lap-" + std::to_string(counter) || label == "lap-" + std::to_string(counter + 1))
            << label << " vs " << counter;
        previous = counter;
    }
}

}  // namespace
}  // namespace engine
