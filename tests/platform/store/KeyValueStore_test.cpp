/*
 * Exercises KeyValueStore against real files: values of each kind across a reopen, conversions
 * between kinds, deletion, sharing by threads, and above all what happens when the file is
 * damaged, foreign, locked or read-only. Most tests write through one store object, let it close
 * at the end of a block and open a second on the same path, so that the checks see the file and
 * not the memory of the first. Damaged files are made with raw bytes, with SQL run past the store,
 * or by spoiling a store that was written properly. LogCapture swaps the process-wide default
 * logger, so a store has to be opened while it lives for its warnings to be seen.
 */
#include "platform/store/KeyValueStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <thread>
#include <vector>

#include "StoreTestSupport.h"
#include "support/SqliteClient.h"

namespace engine {
namespace {

using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

// Routes the default logger into a string for the lifetime of the object.
class LogCapture {
public:
    // Keeps the previous logger before installing its own. Level trace lets every message through,
    // and the pattern puts the level name and a bar in front of each, which is what Lines searches
    // for.
    LogCapture() : m_previous(spdlog::default_logger()) {
        // The sink refers to m_stream and does not own it. The destructor therefore puts the old
        // logger back before the members, and with them the stream, are destroyed.
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(m_stream);
        auto logger = std::make_shared<spdlog::logger>("capture", sink);
        logger->set_pattern("%l|%v");
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    ~LogCapture() { spdlog::set_default_logger(m_previous); }
    // A copy would restore the logger twice, while the sink still wrote into the first object's
    // stream.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Returns the messages of one level with their prefix. The argument is spdlog's full name,
    // such as "warning". A message with line breaks is split here, and only its first line carries
    // the prefix and is counted.
    std::vector<std::string> Lines(const std::string& level) {
        spdlog::default_logger()->flush();
        std::vector<std::string> lines;
        std::istringstream in(m_stream.str());
        for (std::string line; std::getline(in, line);)
            if (line.rfind(level + "|", 0) == 0) lines.push_back(line);
        return lines;
    }

private:
    std::ostringstream m_stream;
    std::shared_ptr<spdlog::logger> m_previous;
};

// Runs SQL on a file directly, to build databases the store did not write.
void RawSql(const std::filesystem::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err);
    // The text is copied before it is freed, and the database is closed before the result is
    // asserted, so a failing statement does not leave the file open for the rest of the test.
    const std::string message = err ? err : "";
    sqlite3_free(err);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Gives the exact bit pattern, for which -0.0 and 0.0 differ although they compare equal as
// floats. memcpy is the defined way to read a float's bytes as an integer.
std::uint32_t Bits(float f) {
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Keys that would break if they were pasted into SQL text instead of bound: quotes, a statement
// hidden in a key, and "?1", which is itself a placeholder in SQLite. The empty key and one of
// 2000 characters cover both ends of the length.
const std::vector<std::string> kAwkwardKeys = {
    "plain",
    "",
    "it's \"quoted\"",
    "x'); DELETE FROM kv; --",
    "?1",
    "клавиша/🚗/ключ",
    "space and\ttab\nnewline",
    std::string(2000, 'k'),
};

TEST(KeyValueStore, ValuesOfEveryKindSurviveReopenUnderAwkwardKeys) {
    ScratchDir dir;
    const auto file = dir / "store.db";
    const std::vector<int> ints = {0, 1, -1, std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 123456};
    // NaN is in the list because SQLite turns a bound NaN into NULL, so it does not come back
    // unless the store takes care of it. The subnormal and -0.0 would be lost by rounding or by
    // going through short text.
    const std::vector<float> floats = {0.1f,
                                       -0.0f,
                                       3.5e-42f /* subnormal */,
                                       std::numeric_limits<float>::max(),
                                       std::numeric_limits<float>::infinity(),
                                       -std::numeric_limits<float>::infinity(),
                                       std::numeric_limits<float>::quiet_NaN(),
                                       1.0f / 3.0f};
    const std::vector<std::string> strings = {"", "a", "it's \"quoted\" '; DROP TABLE kv; --", "ünïcødé ✓ 車",
                                              std::string(100000, 'v')};

    // Builds a separate key for every value, such as "plain#i3" for the fourth int. The "#" part
    // keeps them apart from the bare keys, even where the base is empty.
    auto keyFor = [](const std::string& base, const char* kind, std::size_t i) {
        return base + "#" + kind + std::to_string(i);
    };
    {
        KeyValueStore store(file);
        EXPECT_EQ(store.File(), file);
        for (const auto& base : kAwkwardKeys) {
            for (std::size_t i = 0; i < ints.size(); ++i) store.SetInt(keyFor(base, "i", i), ints[i]);
            for (std::size_t i = 0; i < floats.size(); ++i) store.SetFloat(keyFor(base, "f", i), floats[i]);
            for (std::size_t i = 0; i < strings.size(); ++i) store.SetString(keyFor(base, "s", i), strings[i]);
        }
        // The bare keys themselves, so "" and the SQL-looking key are used exactly as given.
        for (std::size_t k = 0; k < kAwkwardKeys.size(); ++k) store.SetInt(kAwkwardKeys[k], static_cast<int>(k) + 100);
    }

    // A second object, opened after the first has closed, so everything read from here on comes
    // from the file.
    KeyValueStore store(file);
    EXPECT_FALSE(store.MovedAsideFile().has_value());
    for (std::size_t k = 0; k < kAwkwardKeys.size(); ++k) {
        const auto& base = kAwkwardKeys[k];
        SCOPED_TRACE("key base: " + base.substr(0, 40));
        EXPECT_TRUE(store.HasKey(base));
        // The fallback -7 occurs in no list above, so a key that went missing cannot pass for a
        // stored value.
        EXPECT_EQ(store.GetInt(base, -7), static_cast<int>(k) + 100);
        for (std::size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(store.GetInt(keyFor(base, "i", i), -7), ints[i]) << i;
        for (std::size_t i = 0; i < floats.size(); ++i) {
            const float got = store.GetFloat(keyFor(base, "f", i), 42.0f);
            // A NaN is unequal to itself, so it is only checked for being NaN. All other floats
            // must match bit for bit.
            if (std::isnan(floats[i]))
                EXPECT_TRUE(std::isnan(got)) << i;
            else
                EXPECT_EQ(Bits(got), Bits(floats[i])) << i << ": " << got;
        }
        for (std::size_t i = 0; i < strings.size(); ++i)
            EXPECT_EQ(store.GetString(keyFor(base, "s", i), "default"), strings[i]) << i;
    }
}

// An int also reads as a float and as text, and text that is wholly a whole number also reads as a
// number. A float reads as nothing but a float, even when it is 3.0.
TEST(KeyValueStore, GettersOfAnotherKindReturnTheDefaultExceptWholeNumbersAsTextOrNumber) {
    struct Case {
        const char* name;
        std::function<void(KeyValueStore&)> write;
        int wantInt;
        float wantFloat;
        std::string wantString;
        bool present;
    };
    // The defaults differ from everything the cases store, so a result tells whether the getter
    // converted the value or gave up.
    const int dInt = -99;
    const float dFloat = -9.5f;
    const std::string dString = "fallback";
    // The case past 32 bits shows that each getter decides for itself: 5000000000 exceeds the
    // largest int, 2147483647, so GetInt falls back, while GetFloat gives 5e9 and GetString the
    // text. The negative int is -2^24, which a float holds exactly, so its comparison needs no
    // tolerance.
    const std::vector<Case> cases = {
        {"missing", [](KeyValueStore&) {}, dInt, dFloat, dString, false},
        {"int", [](KeyValueStore& s) { s.SetInt("k", 7); }, 7, 7.0f, "7", true},
        {"negative int", [](KeyValueStore& s) { s.SetInt("k", -16777216); }, -16777216, -16777216.0f, "-16777216",
         true},
        {"float", [](KeyValueStore& s) { s.SetFloat("k", 2.75f); }, dInt, 2.75f, dString, true},
        {"whole float", [](KeyValueStore& s) { s.SetFloat("k", 3.0f); }, dInt, 3.0f, dString, true},
        {"numeric string", [](KeyValueStore& s) { s.SetString("k", "12"); }, 12, 12.0f, "12", true},
        {"negative numeric string", [](KeyValueStore& s) { s.SetString("k", "-3"); }, -3, -3.0f, "-3", true},
        {"string of a number with more", [](KeyValueStore& s) { s.SetString("k", "12 coins"); }, dInt, dFloat,
         "12 coins", true},
        {"string past 32 bits", [](KeyValueStore& s) { s.SetString("k", "5000000000"); }, dInt, 5e9f, "5000000000",
         true},
        {"empty string", [](KeyValueStore& s) { s.SetString("k", ""); }, dInt, dFloat, "", true},
        {"int replaced by string",
         [](KeyValueStore& s) {
             // The second write has to replace the kind together with the value. If the old kind
             // stayed, "five" would be looked at as an int.
             s.SetInt("k", 5);
             s.SetString("k", "five");
         },
         dInt, dFloat, "five", true},
        {"string replaced by float",
         [](KeyValueStore& s) {
             s.SetString("k", "x");
             s.SetFloat("k", 0.5f);
         },
         dInt, 0.5f, dString, true},
        {"deleted",
         [](KeyValueStore& s) {
             s.SetInt("k", 1);
             s.DeleteKey("k");
         },
         dInt, dFloat, dString, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        // Run once on the store that wrote the value and once on a reopened one, with the same
        // expectations.
        auto check = [&](const KeyValueStore& s) {
            EXPECT_EQ(s.HasKey("k"), c.present);
            EXPECT_EQ(s.GetInt("k", dInt), c.wantInt);
            EXPECT_EQ(s.GetFloat("k", dFloat), c.wantFloat);
            EXPECT_EQ(s.GetString("k", dString), c.wantString);
        };
        {
            KeyValueStore store(dir / "s.db");
            c.write(store);
            check(store);
        }
        // The kind is part of what is stored, not something remembered by the open object.
        KeyValueStore reopened(dir / "s.db");
        check(reopened);
    }
}

TEST(KeyValueStore, DeleteKeyAndDeleteAllLastAcrossReopen) {
    ScratchDir dir;
    const auto file = dir / "s.db";
    {
        KeyValueStore store(file);
        store.SetInt("a", 1);
        store.SetFloat("b", 2.0f);
        store.SetString("c", "3");
        // The empty string is a key like any other here: it can be set, deleted and asked for.
        store.SetInt("", 4);
        store.DeleteKey("b");
        store.DeleteKey("");
        // Deleting a key that does not exist must pass quietly and leave the others alone.
        store.DeleteKey("never-there");
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_FALSE(store.HasKey(""));
    }
    {
        KeyValueStore store(file);
        EXPECT_EQ(store.GetInt("a"), 1);
        EXPECT_EQ(store.GetString("c"), "3");
        EXPECT_FALSE(store.HasKey("b"));
        EXPECT_FALSE(store.HasKey(""));
        store.DeleteAll();
        EXPECT_FALSE(store.HasKey("a"));
        // Written after DeleteAll in the same session, to show that the clearing removes what was
        // there and not what follows.
        store.SetInt("after", 9);
    }
    KeyValueStore store(file);
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasKey("c"));
    EXPECT_EQ(store.GetInt("after"), 9);
}

TEST(KeyValueStore, CreatesMissingParentFolders) {
    ScratchDir dir;
    const auto file = dir.Path() / "one" / "two" / "three" / "progress.db";
    {
        KeyValueStore store(file);
        store.SetString("track", "harbour");
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(file));
    KeyValueStore store(file);
    EXPECT_FALSE(store.MovedAsideFile().has_value());
    EXPECT_EQ(store.GetString("track"), "harbour");
}

// A store for a run that keeps nothing: every kind and the held writes behave as on a file,
// and two such stores share nothing.
TEST(KeyValueStore, AnInMemoryStoreReadsAndHoldsLikeAFileStoreAndSharesNothing) {
    auto store = KeyValueStore::InMemory();
    // An empty path is how a caller can tell that no file stands behind this store.
    EXPECT_TRUE(store->File().empty());
    store->SetInt("level", 7);
    store->SetFloat("ratio", 0.25f);
    store->SetString("name", "Bolvo");
    EXPECT_EQ(store->GetInt("level"), 7);
    EXPECT_FLOAT_EQ(store->GetFloat("ratio"), 0.25f);
    EXPECT_EQ(store->GetString("name"), "Bolvo");
    // The conversion from int to text works here as it does on a file.
    EXPECT_EQ(store->GetString("level"), "7");

    ASSERT_TRUE(store->SetHoldingWrites(true));
    store->SetInt("level", 8);
    store->DeleteKey("name");
    EXPECT_TRUE(store->HasHeldWrites());
    EXPECT_EQ(store->GetInt("level"), 8);
    EXPECT_FALSE(store->HasKey("name"));
    ASSERT_TRUE(store->Commit());
    EXPECT_FALSE(store->HasHeldWrites());
    EXPECT_EQ(store->GetInt("level"), 8);
    EXPECT_FALSE(store->HasKey("name"));

    auto other = KeyValueStore::InMemory();
    EXPECT_FALSE(other->HasKey("level"));
    other->SetInt("level", 1);
    // The other store wrote 1 under the same key, so an 8 here proves that the two do not share
    // one database.
    EXPECT_EQ(store->GetInt("level"), 8);
}

// Four threads write 50 keys each, none of them shared, and read every value back at once. The
// value t * 1000 + i names its writer: 3007 can only be thread 3 at step 7, so a mixed-up row
// would show.
TEST(KeyValueStore, SeveralThreadsCanShareOneStore) {
    ScratchDir dir;
    KeyValueStore store(dir / "s.db");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&store, t] {
            for (int i = 0; i < 50; ++i) {
                const std::string key = "t" + std::to_string(t) + "-" + std::to_string(i);
                store.SetInt(key, t * 1000 + i);
                if (store.GetInt(key, -1) != t * 1000 + i) ADD_FAILURE() << key;
            }
        });
    }
    // All threads must have finished before the second pass, which looks for rows that were right
    // at first and then lost.
    for (auto& th : threads) th.join();
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ(store.GetInt("t" + std::to_string(t) + "-" + std::to_string(i), -1), t * 1000 + i);
}

// --- files that are not a usable store -------------------------------------------------------

std::string Garbage(std::size_t size) {
    // An xorshift generator with a fixed start value, so every run damages files with the same
    // bytes. The start must not be 0, from which the shifts and XORs would produce zeros for ever.
    std::string bytes(size, '\0');
    std::uint32_t x = 2463534242u;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<char>(x & 0xff);
    }
    return bytes;
}

// A real store with enough rows to span many pages, written by the store itself.
void WriteHealthyStore(const std::filesystem::path& file) {
    // The store is closed when this returns, so callers can read and spoil the file without an
    // open connection behind it. The 400 rows of 200 characters come to 80000 bytes of values
    // alone.
    KeyValueStore store(file);
    for (int i = 0; i < 400; ++i) store.SetString("row" + std::to_string(i), std::string(200, 'r'));
}

TEST(KeyValueStore, UnusableFileIsMovedAsideAndAFreshStoreOpens) {
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
    };
    // Runs from files that are no database at all, through sound databases with another layout, to
    // stores of our own with damage. The faked header passes its length 16 explicitly because it
    // ends in a zero byte, and the 4080 bytes after it fill the file up to 4096.
    const std::vector<Case> cases = {
        {"random bytes", [](const auto& f) { WriteFile(f, Garbage(8192)); }},
        {"a few bytes", [](const auto& f) { WriteFile(f, "xyz"); }},
        {"text file", [](const auto& f) { WriteFile(f, "volume=7\nname=player\n"); }},
        {"sqlite header then garbage",
         [](const auto& f) { WriteFile(f, std::string("SQLite format 3\0", 16) + Garbage(4080)); }},
        {"other program's database",
         [](const auto& f) {
             RawSql(f,
                    "CREATE TABLE scores(name TEXT, points INTEGER);"
                    "INSERT INTO scores VALUES('a', 1);");
         }},
        {"kv table with two columns",
         [](const auto& f) {
             RawSql(f,
                    "CREATE TABLE kv(key TEXT PRIMARY KEY, value);"
                    "INSERT INTO kv VALUES('volume', 3);");
         }},
        {"kv table without primary key",
         [](const auto& f) { RawSql(f, "CREATE TABLE kv(key TEXT, kind INTEGER, value);"); }},
        {"kv table with renamed column",
         [](const auto& f) { RawSql(f, "CREATE TABLE kv(name TEXT PRIMARY KEY, kind INTEGER, value);"); }},
        {"store with damaged pages",
         [](const auto& f) {
             WriteHealthyStore(f);
             std::string bytes = ReadFile(f);
             // Ensures that the middle of the file lies at least 10000 bytes in and that 3000
             // bytes fit behind it. The noise then overwrites rows and leaves both the header and
             // the file size as they were.
             ASSERT_GT(bytes.size(), 20000u);
             const std::string noise = Garbage(3000);
             bytes.replace(bytes.size() / 2, noise.size(), noise);
             WriteFile(f, bytes);
         }},
        {"truncated store",
         [](const auto& f) {
             WriteHealthyStore(f);
             std::string bytes = ReadFile(f);
             // The header still tells of the full number of pages while two thirds of the file are
             // gone.
             WriteFile(f, bytes.substr(0, bytes.size() / 3));
         }},
        // Reads back sound, but SQLite opens it read-only: every Set would fail.
        {"store whose header forbids writing",
         [](const auto& f) {
             WriteHealthyStore(f);
             std::string bytes = ReadFile(f);
             ASSERT_GT(bytes.size(), 100u);
             // In SQLite's file format the byte at offset 18 is the write version, and a number
             // above 2 means that the file may only be read. 0x30 is 48. The assertion above makes
             // sure that the 100-byte header is there.
             bytes[18] = '\x30';
             WriteFile(f, bytes);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const auto file = dir / "settings.db";
        c.make(file);
        // Taken before the store touches the file, so that the copy moved aside can be compared
        // byte for byte.
        const std::string original = ReadFile(file);
        ASSERT_FALSE(original.empty());
        const std::filesystem::path aside = file.string() + ".corrupt-1";

        // Starts after the damage is done, because some cases open a healthy store first and its
        // messages do not belong in the count.
        LogCapture log;
        {
            KeyValueStore store(file);
            ASSERT_TRUE(store.MovedAsideFile().has_value());
            EXPECT_EQ(*store.MovedAsideFile(), aside);
            EXPECT_EQ(ReadFile(aside), original);
            // The two-column case holds a 'volume' row, yet it must not show up: its table has no
            // kind column, so it is not a row of our layout.
            EXPECT_FALSE(store.HasKey("volume"));
            store.SetInt("volume", 8);
            EXPECT_EQ(store.GetInt("volume"), 8);
        }
        // Rows of our own layout that can still be read come back, said in a second warning.
        const auto warnings = log.Lines("warning");
        ASSERT_GE(warnings.size(), 1u);
        ASSERT_LE(warnings.size(), 2u);
        if (warnings.size() == 2) {
            EXPECT_NE(warnings[1].find("recovered"), std::string::npos) << warnings[1];
        }
        EXPECT_NE(warnings[0].find(file.string()), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(aside.string()), std::string::npos) << warnings[0];

        // The fresh store is a real file, not a stand-in that forgets on close.
        KeyValueStore reopened(file);
        // If the fresh store were itself faulty, this second open would move it aside too, and the
        // value written above would be gone.
        EXPECT_FALSE(reopened.MovedAsideFile().has_value());
        EXPECT_EQ(reopened.GetInt("volume"), 8);
        // Using and reopening the new store must leave the file that was set aside untouched.
        EXPECT_EQ(ReadFile(aside), original);
    }
}

TEST(KeyValueStore, HealthyStoreIsNotMovedAsideAndLogsNoWarning) {
    ScratchDir dir;
    const auto file = dir / "s.db";
    // Written before the log is captured, so only the reopening is judged. A row from the end of
    // the 400 is read back to show that the contents are whole.
    WriteHealthyStore(file);
    LogCapture log;
    KeyValueStore store(file);
    EXPECT_FALSE(store.MovedAsideFile().has_value());
    EXPECT_EQ(store.GetString("row399"), std::string(200, 'r'));
    EXPECT_TRUE(log.Lines("warning").empty());
    EXPECT_TRUE(log.Lines("error").empty());
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".corrupt-1"));
}

// Picks the first number for which no file of the group exists. Here 1 is taken and 2 has only a
// left-over "-wal", so the answer is 3. Using 2 would pair the database with a foreign journal,
// since SQLite finds a journal by its name alone.
TEST(KeyValueStore, MovedAsideNameNeverOverwritesAndJournalFilesMoveAlong) {
    ScratchDir dir;
    const std::string file = (dir / "s.db").string();
    // Earlier casualties, including one where only a sibling of the name survives.
    WriteFile(file + ".corrupt-1", "first");
    WriteFile(file + ".corrupt-2-wal", "second wal");
    WriteFile(file, "not a database, first time");
    // These two belong to the broken file by name. Left in place, they would be taken for the
    // journal of the fresh store.
    WriteFile(file + "-wal", "wal bytes");
    WriteFile(file + "-shm", "shm bytes");
    {
        KeyValueStore store(file);
        ASSERT_TRUE(store.MovedAsideFile().has_value());
        EXPECT_EQ(store.MovedAsideFile()->string(), file + ".corrupt-3");
        store.SetInt("x", 1);
    }
    EXPECT_EQ(ReadFile(file + ".corrupt-1"), "first");
    EXPECT_EQ(ReadFile(file + ".corrupt-2-wal"), "second wal");
    EXPECT_FALSE(std::filesystem::exists(file + ".corrupt-2"));
    EXPECT_EQ(ReadFile(file + ".corrupt-3"), "not a database, first time");
    EXPECT_EQ(ReadFile(file + ".corrupt-3-wal"), "wal bytes");
    EXPECT_EQ(ReadFile(file + ".corrupt-3-shm"), "shm bytes");

    // Breaks the file a second time. Number 3 is now in use, so the next one is 4, and the earlier
    // files must stay as they are.
    WriteFile(file, "broken again");
    KeyValueStore store(file);
    ASSERT_TRUE(store.MovedAsideFile().has_value());
    EXPECT_EQ(store.MovedAsideFile()->string(), file + ".corrupt-4");
    EXPECT_EQ(ReadFile(file + ".corrupt-4"), "broken again");
    EXPECT_EQ(ReadFile(file + ".corrupt-3"), "not a database, first time");
    EXPECT_FALSE(store.HasKey("x"));
}

// A rename carries a folder along with its contents, so the file inside has to turn up under the
// new name while an ordinary store takes the old path.
TEST(KeyValueStore, FolderInPlaceOfTheFileIsMovedAside) {
    ScratchDir dir;
    const auto file = dir / "s.db";
    std::filesystem::create_directory(file);
    WriteFile(file / "inside.txt", "keep me");
    {
        KeyValueStore store(file);
        ASSERT_TRUE(store.MovedAsideFile().has_value());
        EXPECT_EQ(ReadFile(*store.MovedAsideFile() / "inside.txt"), "keep me");
        store.SetInt("x", 3);
    }
    KeyValueStore store(file);
    EXPECT_EQ(store.GetInt("x"), 3);
}

TEST(KeyValueStore, UncreatableLocationStillGivesAWorkingStoreForTheSession) {
    ScratchDir dir;
    const auto blocker = dir / "blocker";
    WriteFile(blocker, "a file where a folder should be");
    LogCapture log;
    // A folder cannot be created below a regular file, so no store file can exist at this path.
    // Nothing was there to be moved aside either, and the blocking file has to stay as it is.
    KeyValueStore store(blocker / "sub" / "s.db");
    EXPECT_FALSE(store.MovedAsideFile().has_value());
    store.SetString("name", "racer");
    store.SetInt("laps", 3);
    EXPECT_EQ(store.GetString("name"), "racer");
    EXPECT_EQ(store.GetInt("laps"), 3);
    EXPECT_EQ(ReadFile(blocker), "a file where a folder should be");
    // The player must be told somewhere that nothing will be kept.
    EXPECT_FALSE(log.Lines("error").empty());
}

// Makes a file unwritable for this process and undoes it on destruction. Root ignores file
// modes, so there the immutable attribute is used instead, where the filesystem has one.
class Unwritable {
public:
    // Ok() turns true only if the change worked, and m_mode records which of the two ways was
    // used, so that the destructor undoes the right one.
    explicit Unwritable(std::filesystem::path file) : m_file(std::move(file)) {
        if (::geteuid() != 0) {
            m_ok = ::chmod(m_file.c_str(), 0444) == 0;
            m_mode = true;
            return;
        }
        m_ok = SetImmutable(true);
    }
    // Has to run before the scratch folder is cleared, as an immutable file cannot be deleted even
    // by root. The test gets this order by declaring the lock after the folder.
    ~Unwritable() {
        if (!m_ok) return;
        if (m_mode)
            ::chmod(m_file.c_str(), 0644);
        else
            SetImmutable(false);
    }
    // A second copy would undo the protection while the first still counts on it.
    Unwritable(const Unwritable&) = delete;
    Unwritable& operator=(const Unwritable&) = delete;
    bool Ok() const { return m_ok; }

private:
    bool SetImmutable(bool on) {
        // Read access is enough for changing the flags, and it still works once the file is
        // immutable, which the way back depends on.
        const int fd = ::open(m_file.c_str(), O_RDONLY);
        if (fd < 0) return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        // Changes one bit of the flags just read, so other attributes of the file survive. On a
        // filesystem without such flags the first ioctl fails, the result is false and the test is
        // skipped.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }

    std::filesystem::path m_file;
    bool m_ok = false;
    bool m_mode = false;
};

// Being unable to write is no sign of damage: the file stays in place, its values are read, and
// new values hold for this session only.
TEST(KeyValueStore, HealthyStoreThatCannotBeWrittenIsKeptAndStillRead) {
    ScratchDir dir;
    const auto file = dir / "s.db";
    {
        KeyValueStore store(file);
        store.SetInt("coins", 250);
        store.SetString("car", "red");
    }
    const std::string before = ReadFile(file);
    Unwritable lock(file);
    if (!lock.Ok()) GTEST_SKIP() << "cannot make a file unwritable here";
    {
        LogCapture log;
        KeyValueStore store(file);
        EXPECT_FALSE(store.MovedAsideFile().has_value());
        EXPECT_EQ(store.GetInt("coins"), 250);
        EXPECT_EQ(store.GetString("car"), "red");
        store.SetInt("coins", 300);
        store.SetInt("coins", 301);
        // Answers with the last value set although neither write can reach the file, so the game
        // goes on consistently until it ends.
        EXPECT_EQ(store.GetInt("coins"), 301);
        // One notice for the session, however many writes it drops.
        auto warnings = log.Lines("warning");
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("progress is not being saved"), std::string::npos) << warnings[0];
    }
    // Compared while the file is still locked, to show that nothing got through and nothing was
    // replaced.
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".corrupt-1"));
}

TEST(KeyValueStore, StoreLockedByAnotherProgramIsNotTreatedAsCorrupt) {
    ScratchDir dir;
    const auto file = dir / "s.db";
    {
        KeyValueStore store(file);
        store.SetInt("best-lap", 61);
    }
    // A plain SQLite connection plays the other program. It inserts its row with kind 1, the kind
    // of an int, which is why GetInt can read "held" at the end.
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    // Exclusive locking mode keeps the lock after the write, so nobody else can even read.
    ASSERT_EQ(sqlite3_exec(holder,
                           "PRAGMA locking_mode=EXCLUSIVE; BEGIN IMMEDIATE; "
                           "INSERT INTO kv VALUES('held', 1, 1); COMMIT;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        LogCapture log;
        KeyValueStore blocked(file);
        EXPECT_FALSE(blocked.MovedAsideFile().has_value());
        EXPECT_FALSE(std::filesystem::exists(file.string() + ".corrupt-1"));
        ASSERT_EQ(log.Lines("warning").size(), 1u);
        // It could read nothing, and says so rather than claim the saved values.
        EXPECT_NE(log.Lines("warning")[0].find("starts from default values"), std::string::npos)
            << log.Lines("warning")[0];
        // The stored 61 cannot be read under the lock, so the caller gets its own default. A lock
        // passes, unlike damage, and so the file must not be moved.
        EXPECT_EQ(blocked.GetInt("best-lap", -1), -1);
    }
    // Closing the connection releases the lock. The next store then finds both the old value and
    // the row the other program wrote, so the blocked session has cost nothing.
    sqlite3_close(holder);

    KeyValueStore store(file);
    EXPECT_FALSE(store.MovedAsideFile().has_value());
    EXPECT_EQ(store.GetInt("best-lap"), 61);
    EXPECT_EQ(store.GetInt("held"), 1);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

TEST(KeyValueStore, AnEmptyFileOrAValueOfAnotherKindIsReadAsTheDefaultWithAWarning) {
    ScratchDir dir;
    const auto file = dir / "s.db";
    // SQLite takes a file of zero bytes for a new database and opens it without an error. A
    // warning is therefore the only sign that something may have been lost.
    WriteFile(file, "");
    {
        LogCapture log;
        KeyValueStore store(file);
        EXPECT_EQ(store.GetInt("CurrentLevel", 0), 0);
        ASSERT_EQ(log.Lines("warning").size(), 1u);
        EXPECT_NE(log.Lines("warning")[0].find("empty"), std::string::npos);
        // Leaves text under a key that is then read as an int, which sets up the second half of
        // the test.
        store.SetString("CurrentLevel", "twelve");
    }
    LogCapture log;
    KeyValueStore store(file);
    // Read twice on purpose, so that the count below can tell one warning per key from one per
    // read.
    EXPECT_EQ(store.GetInt("CurrentLevel", 0), 0);
    EXPECT_EQ(store.GetInt("CurrentLevel", 0), 0);
    auto warnings = log.Lines("warning");
    ASSERT_EQ(warnings.size(), 1u);  // once per key, not once per read
    EXPECT_NE(warnings[0].find("'CurrentLevel' is not a whole number"), std::string::npos) << warnings[0];
    // The failed reads as a number must not have changed or removed the text.
    EXPECT_EQ(store.GetString("CurrentLevel"), "twelve");
}

// Kinds in the raw rows are 1 for an int, 2 for a float and 3 for text. 'CurrentLevel' and 'Bank'
// still convert to what is asked for, while the BLOB and the 2.5 do not, so their getters return
// the defaults.
TEST(KeyValueStore, AnUnreadableValueIsCopiedAsideWholeBeforeADefaultReplacesIt) {
    ScratchDir dir;
    const auto file = dir / "s.db";
    {
        KeyValueStore store(file);
        // Lets the store create its own table first, so that the raw rows go into the right
        // layout.
        store.SetInt("seed", 1);
    }
    // Rows another build or a hand edit left: a level as text, a bank as a number, a bucket as
    // a BLOB, a float where a count belongs.
    RawSql(file,
           "INSERT OR REPLACE INTO kv VALUES('CurrentLevel', 3, '3');"
           "INSERT OR REPLACE INTO kv VALUES('Bank', 1, 500);"
           "INSERT OR REPLACE INTO kv VALUES('save-bucket/main', 3, x'00ff10');"
           "INSERT OR REPLACE INTO kv VALUES('Launches', 2, 2.5);");
    {
        KeyValueStore store(file);
        EXPECT_EQ(store.GetInt("CurrentLevel", 1), 3);
        EXPECT_EQ(store.GetString("Bank", "75"), "500");
        EXPECT_EQ(store.GetString("save-bucket/main", "{}"), "{}");
        EXPECT_EQ(store.GetInt("Launches", 0), 0);
        // This write and the next replace values whose reads failed above. Each must first copy
        // the old row to a key ending in ".unreadable-1", or the player's data would be lost to a
        // default.
        store.SetString("save-bucket/main", "{}");
        store.SetInt("Launches", 1);
        // 'Bank' did read as text and is not overwritten, so its copy is made by asking for it.
        // The call returns the key under which the copy lies.
        EXPECT_EQ(store.KeepCopyAside("Bank"), "Bank.unreadable-1");
    }
    KeyValueStore store(file);
    EXPECT_EQ(store.GetInt("Launches.unreadable-1", 0), 0) << "still a float";
    // The copy keeps the kind of the original: 2.5 is readable as a float and still not as an int.
    EXPECT_EQ(store.GetFloat("Launches.unreadable-1", 0.0f), 2.5f);
    EXPECT_EQ(store.GetString("Bank.unreadable-1"), "500");
    EXPECT_FALSE(store.HasKey("CurrentLevel.unreadable-1")) << "a value that reads needs no copy";
    // Looked up past the store, because GetString gives only the default for a BLOB. Kind, SQLite
    // type and bytes must all be those of the original row.
    EXPECT_EQ(testsupport::StoredWithSqlite3(file, "save-bucket/main.unreadable-1",
                                             "kind || '|' || typeof(value) || '|' || hex(value)"),
              "3|blob|00FF10");
    // A row still unreadable in a later session is not copied again.
    EXPECT_EQ(store.KeepCopyAside("Bank"), "Bank.unreadable-1");
}

TEST(KeyValueStore, ValuesInALogLineAreCutTo200Characters) {
    EXPECT_EQ(ValueForLog("short"), "short");
    // 10 << 20 is 10485760, the size the shortened text must name. The limit of 240 leaves under
    // 40 bytes for everything after the first 200.
    const std::string huge(10 << 20, '7');
    const std::string shown = ValueForLog(huge);
    EXPECT_EQ(shown.substr(0, 200), huge.substr(0, 200));
    EXPECT_LT(shown.size(), 240u);
    EXPECT_NE(shown.find("10485760 bytes"), std::string::npos);
    std::string accents;
    // Each of these characters is two bytes long in UTF-8, which makes 300 bytes in all. find
    // counts bytes, so "..." at 200 means that 100 whole characters stand before it.
    for (int i = 0; i < 150; ++i) accents += "\xc3\xa9";
    std::string cut = ValueForLog(accents);
    EXPECT_EQ(cut.find("..."), 200u) << "cut between two characters";
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Found by the store fuzzer: a file that passes SQLite's quick check but fails its first
// write. It is moved aside at open, its rows come back, and writes hold.
TEST(KeyValueStore, DamageThatOnlyAWriteWouldMeetIsFoundAtOpen) {
    // The damaged file is kept beside this source and found through __FILE__, so the source tree
    // has to be there when the test runs. It is copied into the scratch folder because opening it
    // moves it.
    ScratchDir dir;
    const auto file = dir / "s.db";
    WriteFile(file,
              ReadFile(std::filesystem::path(__FILE__).parent_path() / "data" / "damaged-past-quick-check.sqlite"));
    {
        KeyValueStore store(file);
        EXPECT_TRUE(store.MovedAsideFile().has_value());
        // The 2 comes from the damaged file, so the rows were carried over and the store did not
        // simply start empty.
        EXPECT_EQ(store.GetInt("CurrentLevel", 0), 2);
        store.SetInt("CurrentLevel", 7);
        EXPECT_EQ(store.GetInt("CurrentLevel", 0), 7);
    }
    // The repaired file has to pass the same check at open that the damaged one failed.
    KeyValueStore reopened(file);
    EXPECT_FALSE(reopened.MovedAsideFile().has_value());
    EXPECT_EQ(reopened.GetInt("CurrentLevel", 0), 7);
}

}  // namespace
}  // namespace engine
