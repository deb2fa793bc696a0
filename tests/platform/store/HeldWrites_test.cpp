// Held writes: read back at once through the store that holds them, invisible to the file until
// Commit, then written in one transaction; what a kill leaves behind; and the commit count,
// which is how the game's saving is measured (one journal sync per commit).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "StoreTestSupport.h"
#include "platform/store/KeyValueStore.h"

namespace engine {
namespace {

using testing::KillAfterAcks;
using testing::KilledWriter;
using testing::ScratchDir;

TEST(HeldWrites, AreReadAtOnceButReachTheFileOnlyAtCommit) {
    ScratchDir dir;
    const auto file = dir / "store.sqlite";
    KeyValueStore store(file);
    store.SetInt("kept", 1);
    store.SetString("dropped", "old");
    store.SetInt("cleared", 3);
    ASSERT_TRUE(store.SetHoldingWrites(true));
    EXPECT_TRUE(store.IsHoldingWrites());
    EXPECT_FALSE(store.HasHeldWrites());

    store.SetInt("kept", 2);
    store.SetFloat("ratio", 0.25f);
    store.SetString("name", "Bolvo");
    store.DeleteKey("dropped");
    store.SetInt("cleared", 4);
    store.DeleteKey("cleared");
    store.DeleteKey("never-there");
    EXPECT_TRUE(store.HasHeldWrites());
    // This store answers with what it was told ...
    EXPECT_EQ(store.GetInt("kept", 0), 2);
    EXPECT_FLOAT_EQ(store.GetFloat("ratio", 0.0f), 0.25f);
    EXPECT_EQ(store.GetString("name"), "Bolvo");
    EXPECT_FALSE(store.HasKey("dropped"));
    EXPECT_EQ(store.GetString("dropped", "gone"), "gone");
    EXPECT_FALSE(store.HasKey("cleared"));
    EXPECT_EQ(store.GetInt("cleared", -1), -1);
    // ... while the file, as a relaunch would open it now, still holds what was there before.
    {
        KeyValueStore disk(file);
        EXPECT_EQ(disk.GetInt("kept", 0), 1);
        EXPECT_FALSE(disk.HasKey("ratio"));
        EXPECT_FALSE(disk.HasKey("name"));
        EXPECT_EQ(disk.GetString("dropped"), "old");
        EXPECT_EQ(disk.GetInt("cleared", -1), 3);
    }

    const uint64_t before = store.CommitCount();
    ASSERT_TRUE(store.Commit());
    EXPECT_EQ(store.CommitCount(), before + 1);
    EXPECT_FALSE(store.HasHeldWrites());
    EXPECT_TRUE(store.IsHoldingWrites());
    KeyValueStore disk(file);
    EXPECT_EQ(disk.GetInt("kept", 0), 2);
    EXPECT_FLOAT_EQ(disk.GetFloat("ratio", 0.0f), 0.25f);
    EXPECT_EQ(disk.GetString("name"), "Bolvo");
    EXPECT_FALSE(disk.HasKey("dropped"));
    EXPECT_FALSE(disk.HasKey("cleared"));
}

// Every getter answers the same for a held value as for the committed one, kinds included.
TEST(HeldWrites, ReadTheSameAsCommittedValuesOfEveryKind) {
    struct Case {
        const char* name;
        std::function<void(KeyValueStore&)> write;
    };
    const std::vector<Case> cases = {
        {"int", [](KeyValueStore& s) { s.SetInt("k", -16777216); }},
        {"float", [](KeyValueStore& s) { s.SetFloat("k", 2.75f); }},
        {"nan", [](KeyValueStore& s) { s.SetFloat("k", std::nanf("")); }},
        {"string", [](KeyValueStore& s) { s.SetString("k", "12"); }},
        {"empty string", [](KeyValueStore& s) { s.SetString("k", ""); }},
        {"int then string", [](KeyValueStore& s) { s.SetInt("k", 5), s.SetString("k", "five"); }},
        {"deleted", [](KeyValueStore& s) { s.SetInt("k", 1), s.DeleteKey("k"); }},
        {"all deleted", [](KeyValueStore& s) { s.SetInt("k", 1), s.DeleteAll(); }},
        {"deleted then set", [](KeyValueStore& s) { s.DeleteAll(), s.SetFloat("k", 1.5f); }},
    };
    struct Read {
        bool has;
        int i;
        float f;
        std::string s;
    };
    auto read = [](const KeyValueStore& s) {
        return Read{s.HasKey("k"), s.GetInt("k", -9), s.GetFloat("k", -9.5f), s.GetString("k", "none")};
    };
    auto same = [](const Read& a, const Read& b) {
        EXPECT_EQ(a.has, b.has);
        EXPECT_EQ(a.i, b.i);
        EXPECT_TRUE(a.f == b.f || (std::isnan(a.f) && std::isnan(b.f))) << a.f << " vs " << b.f;
        EXPECT_EQ(a.s, b.s);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        Read committed;
        {
            KeyValueStore store(dir / "through.sqlite");
            store.SetString("k", "on disk before");
            c.write(store);
            committed = read(store);
        }
        KeyValueStore store(dir / "held.sqlite");
        store.SetString("k", "on disk before");
        store.SetHoldingWrites(true);
        c.write(store);
        same(read(store), committed);
        ASSERT_TRUE(store.Commit());
        same(read(store), committed);
        same(read(KeyValueStore(dir / "held.sqlite")), committed);
    }
}

TEST(HeldWrites, CommitCountIsOnePerTransactionThatReachedTheFile) {
    struct Case {
        const char* name;
        std::function<void(KeyValueStore&)> run;
        uint64_t commits;
    };
    const Case cases[] = {
        {"reads", [](KeyValueStore& s) { (void)s.GetInt("a"), (void)s.HasKey("b"), (void)s.GetString("c"); }, 0},
        {"three written through", [](KeyValueStore& s) { s.SetInt("a", 1), s.SetString("b", "x"), s.DeleteKey("a"); },
         3},
        {"a batch of strings",
         [](KeyValueStore& s) {
             s.SetStrings({{"a", "1"}, {"b", "2"}, {"c", "3"}});
         },
         1},
        {"held and committed",
         [](KeyValueStore& s) {
             s.SetHoldingWrites(true);
             for (int i = 0; i < 12; ++i) s.SetInt("lap" + std::to_string(i), i);
             s.DeleteAll();
             s.SetString("b", "x");
             s.Commit();
         },
         1},
        {"a commit with nothing held", [](KeyValueStore& s) { s.SetHoldingWrites(true), s.Commit(), s.Commit(); }, 0},
        {"held, then a batch of strings takes them along",
         [](KeyValueStore& s) {
             s.SetHoldingWrites(true);
             s.SetInt("a", 1);
             s.SetStrings({{"b", "2"}});
             s.Commit();
         },
         1},
        {"holding turned off commits",
         [](KeyValueStore& s) {
             s.SetHoldingWrites(true);
             s.SetInt("a", 1);
             s.SetHoldingWrites(false);
             s.SetInt("b", 2);
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        KeyValueStore store(dir / "store.sqlite");
        const uint64_t before = store.CommitCount();
        c.run(store);
        EXPECT_EQ(store.CommitCount() - before, c.commits);
    }
}

TEST(HeldWrites, AnOrderlyEndCommitsWhatIsHeldAndWritingThroughAgainLosesNothing) {
    ScratchDir dir;
    const auto file = dir / "store.sqlite";
    {
        KeyValueStore store(file);
        store.SetHoldingWrites(true);
        store.SetInt("lap", 7);
    }
    EXPECT_EQ(KeyValueStore(file).GetInt("lap", 0), 7);

    KeyValueStore store(file);
    store.SetHoldingWrites(true);
    store.SetInt("lap", 8);
    ASSERT_TRUE(store.SetHoldingWrites(false));
    EXPECT_FALSE(store.HasHeldWrites());
    EXPECT_EQ(KeyValueStore(file).GetInt("lap", 0), 8);
    // Written through again: on disk as soon as it returns, and no held value shadows it.
    store.SetInt("lap", 9);
    EXPECT_EQ(store.GetInt("lap", 0), 9);
    EXPECT_EQ(KeyValueStore(file).GetInt("lap", 0), 9);
}

// Lap i sets the counter and the label and commits them, acknowledges, then holds "pending" = i,
// which only lap i + 1's commit takes along: on disk "pending" is always one behind the counter.
[[noreturn]] void HoldingWriter(const std::filesystem::path& file, int ackFd) {
    KeyValueStore store(file);
    store.SetHoldingWrites(true);
    for (int i = store.GetInt("counter") + 1; i < 1000000; ++i) {
        store.SetInt("counter", i);
        store.SetString("label", "lap-" + std::to_string(i));
        if (!store.Commit()) ::_exit(4);
        if (::write(ackFd, &i, sizeof i) != static_cast<ssize_t>(sizeof i)) ::_exit(3);
        store.SetInt("pending", i);
    }
    ::_exit(2);
}

TEST(HeldWrites, AKillKeepsEveryAcknowledgedCommitWholeAndNothingThatWasOnlyHeld) {
    const int killAfter[] = {1, 3, 40, 150};
    ScratchDir dir;
    const auto file = dir / "store.sqlite";
    int previous = 0;
    for (int acks : killAfter) {
        SCOPED_TRACE("kill after " + std::to_string(acks) + " acks");
        const KilledWriter run = KillAfterAcks(acks, 0, [&](int ackFd) { HoldingWriter(file, ackFd); });
        ASSERT_EQ(run.received, acks) << "writer stopped early";
        ASSERT_TRUE(run.killed);
        const int lastAck = run.lastAck;
        ASSERT_GT(lastAck, previous);

        KeyValueStore store(file);
        EXPECT_FALSE(store.MovedAsideFile().has_value());
        const int counter = store.GetInt("counter", -1);
        EXPECT_GE(counter, lastAck);
        EXPECT_LE(counter, lastAck + 1);  // the commit in flight at the kill may have landed
        EXPECT_EQ(store.GetString("label"), "lap-" + std::to_string(counter));
        if (counter > previous + 1) {
            EXPECT_EQ(store.GetInt("pending", -1), counter - 1);
        }
        previous = counter;
    }
}

// A browser copies the store's files to its own storage after each save point: after a
// checkpoint the store file alone holds every value, and the journal is empty instead of
// growing for the whole session.
TEST(HeldWrites, ACheckpointLeavesEveryValueInTheStoreFileAndTheJournalEmpty) {
    ScratchDir dir;
    ScratchDir copy;
    const auto file = dir / "store.sqlite";
    const auto journal = std::filesystem::path(file.string() + "-wal");
    KeyValueStore store(file);
    ASSERT_TRUE(store.SetHoldingWrites(true));
    for (int save = 0; save < 20; ++save) {
        store.SetInt("level", save);
        store.SetString("bucket", std::string(2000, static_cast<char>('a' + save % 26)));
        ASSERT_TRUE(store.Commit());
    }
    ASSERT_GT(std::filesystem::file_size(journal), 0u);

    ASSERT_TRUE(store.Checkpoint());
    EXPECT_EQ(std::filesystem::file_size(journal), 0u);
    std::filesystem::copy_file(file, copy / "store.sqlite");
    {
        KeyValueStore alone(copy / "store.sqlite");
        EXPECT_EQ(alone.GetInt("level", -1), 19);
        EXPECT_EQ(alone.GetString("bucket"), std::string(2000, 't'));
    }

    // The store goes on as before, and a second checkpoint empties the journal again.
    store.SetInt("level", 20);
    ASSERT_TRUE(store.Commit());
    EXPECT_GT(std::filesystem::file_size(journal), 0u);
    EXPECT_TRUE(store.Checkpoint());
    EXPECT_EQ(std::filesystem::file_size(journal), 0u);
    EXPECT_EQ(KeyValueStore(file).GetInt("level", -1), 20);
}

}  // namespace
}  // namespace engine
