// Values are stored typed: kind 1 = int, 2 = float, 3 = string. A whole number reads as itself
// whether stored as a number or as its decimal text (another build, or a hand edit, may have
// written either). Any other value of another kind reads as the default (3.7 is not a count),
// after its row has been copied whole to "<key>.unreadable-<n>", so the default written over it
// later loses nothing. GetFloat reads an int as that number: a setting that was written as a
// whole number and later became fractional must not silently reset. A float is kept as a REAL,
// so it round-trips exactly; SQLite cannot hold a NaN (it turns it into NULL), so a float row
// holding NULL reads back as NaN.
//
// Held writes wait in a table of the same layout in an attached in-memory database ("held"),
// a deletion as a row whose kind is NULL. Reads look there first, so the store answers with
// what was set even before it is committed; Commit moves the rows over in one transaction.
// Keeping them in SQLite rather than in a container of our own means a held write costs no
// allocation of the game's heap, which a racing frame must not make.
#include "platform/store/KeyValueStore.h"

#include <fcntl.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "platform/store/DataFolderLock.h"

namespace engine {

namespace {

enum Kind : int { kKindInt = 1, kKindFloat = 2, kKindString = 3 };

// Moves the held rows into the file's table; run inside a transaction.
constexpr const char* kApplyHeld =
    "DELETE FROM main.kv WHERE key IN (SELECT key FROM held.kv WHERE kind IS NULL);"
    "INSERT OR REPLACE INTO main.kv(key, kind, value) SELECT key, kind, value FROM held.kv WHERE kind IS NOT NULL;"
    "DELETE FROM held.kv;";

constexpr int kBusyTimeoutMs = 2000;

// Why an open attempt failed decides what happens next: a file that is not a usable store is
// moved aside, but a busy lock or a failing disk says nothing bad about the file, and moving a
// healthy store aside because another instance holds it would look like lost progress.
enum class OpenFailure { None, FileUnusable, Transient };

OpenFailure Classify(int rc) {
    switch (rc & 0xff) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return OpenFailure::None;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_IOERR:
        case SQLITE_FULL:
        case SQLITE_INTERRUPT:
        case SQLITE_PROTOCOL:
            return OpenFailure::Transient;
        default:
            return OpenFailure::FileUnusable;
    }
}

struct OpenError {
    OpenFailure failure = OpenFailure::None;
    std::string message;
};

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (!text) return {};
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)));
}

bool PathExists(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::symlink_status(p, ec));
}

// Renames without ever replacing an existing file, so two moved-aside stores cannot clobber
// each other even when the free name was taken between looking and renaming.
bool RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to, std::error_code& ec) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        ec.clear();
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        ec = std::error_code(errno, std::generic_category());
        return false;
    }
    // The filesystem has no no-replace rename; the check below is the best that is left.
#endif
    if (PathExists(to)) {
        ec = std::make_error_code(std::errc::file_exists);
        return false;
    }
    std::filesystem::rename(from, to, ec);
    return !ec;
}

// Runs a statement that yields (at most) one text cell, e.g. a pragma.
int QueryText(sqlite3* db, const char* sql, std::string& out) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) out = ColumnText(stmt, 0);
    sqlite3_finalize(stmt);
    return (rc == SQLITE_ROW || rc == SQLITE_DONE) ? SQLITE_OK : rc;
}

OpenError SqliteError(sqlite3* db, int rc, const std::string& what) {
    OpenFailure failure = Classify(rc);
    if (failure == OpenFailure::None) failure = OpenFailure::FileUnusable;
    return {failure, what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))};
}

OpenError Unusable(std::string why) {
    return {OpenFailure::FileUnusable, std::move(why)};
}

class Connection {
public:
    Connection() = default;
    ~Connection() { sqlite3_close_v2(m_db); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3** Out() { return &m_db; }
    sqlite3* Get() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// SQLite's answers when it cannot create or grow a journal or shared-memory file beside the
// store (a read-only folder, a full disk), rather than anything being wrong with the store.
bool NeedsSideFiles(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR ||
           primary == SQLITE_FULL;
}

// Opens a store file read-only; `frozen` reads it as it lies on disk (no locks, no side files),
// for a folder that cannot take SQLite's shared-memory file.
int OpenForReading(const std::filesystem::path& file, Connection& c, bool frozen) {
    int rc;
    if (frozen) {
        char* uri = sqlite3_mprintf("file:%q?immutable=1", std::filesystem::absolute(file).c_str());
        rc = sqlite3_open_v2(uri, c.Out(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | SQLITE_OPEN_URI, nullptr);
        sqlite3_free(uri);
    } else {
        rc = sqlite3_open_v2(file.c_str(), c.Out(), SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    }
    if (rc != SQLITE_OK) return rc;
    sqlite3_db_config(c.Get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(c.Get(), kBusyTimeoutMs);
    return SQLITE_OK;
}

// Looks at an existing file without writing to it or to its journal files. Anything SQLite
// wrote during a failed open (a journal-mode switch stamps the header, closing replays or
// deletes the WAL) would change the very bytes that are about to be kept aside for rescue.
OpenError Examine(const std::filesystem::path& file) {
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status)) return {};
    if (!std::filesystem::is_regular_file(status)) return Unusable("not a regular file");

    const auto size = std::filesystem::file_size(file, ec);
    if (ec) return Unusable("cannot get its size: " + ec.message());
    if (size == 0) {
        // SQLite would delete a WAL found next to an empty database, and with it whatever
        // the WAL still held.
        const auto walSize = std::filesystem::file_size(file.string() + "-wal", ec);
        if (!ec && walSize > 0) return Unusable("empty database next to a non-empty WAL");
        // An empty file is a store that was never written or whose contents were lost; either
        // way the game starts from defaults, and the player should be able to find out why.
        spdlog::warn("KeyValueStore: '{}' is empty; starting from default values", file.string());
        return {};
    }

    // Plain garbage is recognised before SQLite touches the file and its siblings at all.
    static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with the terminator
    char header[20] = {};
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) return Unusable(std::string("cannot read: ") + std::strerror(errno));
    const std::size_t got = std::fread(header, 1, sizeof header, f);
    std::fclose(f);
    if (got < sizeof kMagic || std::memcmp(header, kMagic, sizeof kMagic) != 0)
        return Unusable("not an SQLite database");
    // Byte 18 names the file format that may write the file (1 or 2). A larger one makes
    // SQLite open the file read-only: it reads back sound, and then every Set of the session
    // fails and nothing the player earns is kept.
    const int writeVersion = static_cast<unsigned char>(header[18]);
    if (got == sizeof header && writeVersion > 2)
        return Unusable("its header lets no one write it (write version " + std::to_string(writeVersion) + ")");

    Connection c;
    int rc = OpenForReading(file, c, false);
    std::string tableCount;
    if (rc == SQLITE_OK) rc = QueryText(c.Get(), "SELECT count(*) FROM sqlite_master WHERE type='table'", tableCount);
    if (NeedsSideFiles(rc)) {
        // A WAL store in a folder we cannot write: SQLite cannot make its shared-memory file
        // there, which says nothing about the store itself. Read the file as it lies.
        Connection frozen;
        rc = OpenForReading(file, frozen, true);
        if (rc == SQLITE_OK)
            rc = QueryText(frozen.Get(), "SELECT count(*) FROM sqlite_master WHERE type='table'", tableCount);
        if (rc != SQLITE_OK) return SqliteError(frozen.Get(), rc, "reading the schema");
        std::swap(*c.Out(), *frozen.Out());
    }
    if (rc != SQLITE_OK) return SqliteError(c.Get(), rc, "reading the schema");

    // Damage deeper in the file would otherwise surface later as failing Sets in the middle of
    // a race; a settings store is small enough to check whole at every open. The full check,
    // not the quick one: a page that the quick one passes can still fail the first write.
    std::string check;
    rc = QueryText(c.Get(), "PRAGMA integrity_check", check);
    if (rc != SQLITE_OK) return SqliteError(c.Get(), rc, "integrity_check");
    if (!EqualsNoCase(check, "ok")) {
        // The report spans lines and can be long; the log line only needs the gist.
        for (char& ch : check)
            if (ch == '\n' || ch == '\r') ch = ' ';
        if (check.size() > 200) check.resize(200);
        return Unusable("integrity_check: " + check);
    }

    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(c.Get(), "PRAGMA table_info(kv)", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return SqliteError(c.Get(), rc, "table_info");
    struct Expected {
        const char* name;
        const char* type;
        int pk;
    };
    // A value column without a declared type keeps each value in the storage class it was
    // written with, which is what lets the kinds round-trip.
    const Expected expected[] = {{"key", "TEXT", 1}, {"kind", "INTEGER", 0}, {"value", "", 0}};
    int columns = 0;
    bool matches = true;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (columns < 3) {
            const Expected& want = expected[columns];
            matches = matches && EqualsNoCase(ColumnText(stmt, 1), want.name) &&
                      EqualsNoCase(ColumnText(stmt, 2), want.type) && sqlite3_column_int(stmt, 5) == want.pk;
        }
        ++columns;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return SqliteError(c.Get(), rc, "table_info");

    // Tables that are not ours mean this is some other program's database; writing into it
    // would mix two owners in one file.
    if (columns == 0 && tableCount != "0") return Unusable("database has tables but no kv table");
    if (columns != 0 && (columns != 3 || !matches)) return Unusable("kv table has another layout");
    return {};
}

}  // namespace

namespace {

// Clears the bindings and ends the statement after every use: a read left mid-step would keep
// a read transaction open, which stops the WAL from ever being checkpointed.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~StatementUse() {
        if (m_stmt) {
            sqlite3_reset(m_stmt);
            sqlite3_clear_bindings(m_stmt);
        }
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* m_stmt;
};

bool BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
    return sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
}

// The whole of a text that is a decimal whole number ("-12", not "12 " or "1e3").
std::optional<int64_t> WholeNumber(std::string_view text) {
    int64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

struct KeyValueStore::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* set = nullptr;
    sqlite3_stmt* has = nullptr;
    sqlite3_stmt* del = nullptr;
    sqlite3_stmt* delAll = nullptr;
    sqlite3_stmt* heldSet = nullptr;
    sqlite3_stmt* heldDel = nullptr;
    sqlite3_stmt* aside = nullptr;
    sqlite3_stmt* heldAside = nullptr;
    sqlite3_stmt* taken = nullptr;
    sqlite3_stmt* same = nullptr;
    bool inMemory = false;
    bool notSavingWarned = false;
    bool seeded = false;  // the in-memory session began from the file's values
    bool holding = false;
    bool anyHeld = false;
    uint64_t commits = 0;
    std::set<std::string, std::less<>> mistypedWarned;

    // A stored value of another kind than asked for reads as the default; said once per key,
    // since the default may well be a reset of the player's progress.
    void WarnMistyped(std::string_view key, const char* wanted) {
        if (mistypedWarned.contains(key)) return;
        mistypedWarned.emplace(key);
        const std::string copy = CopyAside(key);
        spdlog::warn("KeyValueStore: the stored value of '{}' is not {}; reading the default instead{}", key, wanted,
                     copy.empty() ? std::string() : "; the value is kept whole as '" + copy + "'");
    }

    bool Taken(const std::string& key) {
        StatementUse use(taken);
        return !BindText(taken, 1, key) || sqlite3_step(taken) == SQLITE_ROW;
    }

    // Copies the file's row of `key` (its kind and raw value, whatever their type) to a free key
    // "<key>.unreadable-<n>", through the held writes while they are held; the key copied to, or
    // empty when the file has no such row or the copy failed.
    std::string CopyAside(std::string_view key) {
        if (!aside || !heldAside || !taken) return {};
        for (int n = 1; n < 1000; ++n) {
            std::string target = std::string(key) + ".unreadable-" + std::to_string(n);
            if (Taken(target)) {
                // A copy made by an earlier session of the same row serves again.
                StatementUse use(same);
                if (BindText(same, 1, key) && BindText(same, 2, target) && sqlite3_step(same) == SQLITE_ROW)
                    return target;
                continue;
            }
            sqlite3_stmt* copy = holding ? heldAside : aside;
            StatementUse use(copy);
            if (!BindText(copy, 1, key) || !BindText(copy, 2, target) || sqlite3_step(copy) != SQLITE_DONE ||
                sqlite3_changes(db) == 0)
                return {};
            if (holding)
                anyHeld = true;
            else
                ++commits;
            return target;
        }
        return {};
    }
    // The statements are shared, and binding from two threads at once would mix their values.
    std::mutex mutex;

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() { Close(); }

    void FinalizeStatements() {
        for (sqlite3_stmt** s :
             {&get, &set, &has, &del, &delAll, &heldSet, &heldDel, &aside, &heldAside, &taken, &same}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
    }

    // Copies every row of `source` that can still be read into this store (into the held
    // table with `held`); returns how many. Row by row, so that a damaged page elsewhere in the
    // source does not come along.
    int CopyRows(sqlite3* source, bool held = false) {
        sqlite3_stmt* target = held ? heldSet : set;
        const char* sql = held ? "SELECT key, kind, value FROM held.kv" : "SELECT key, kind, value FROM main.kv";
        sqlite3_stmt* select = nullptr;
        if (!target || sqlite3_prepare_v2(source, sql, -1, &select, nullptr) != SQLITE_OK) {
            sqlite3_finalize(select);
            return 0;
        }
        int copied = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            StatementUse use(target);
            if (sqlite3_bind_value(target, 1, sqlite3_column_value(select, 0)) == SQLITE_OK &&
                sqlite3_bind_value(target, 2, sqlite3_column_value(select, 1)) == SQLITE_OK &&
                sqlite3_bind_value(target, 3, sqlite3_column_value(select, 2)) == SQLITE_OK &&
                sqlite3_step(target) == SQLITE_DONE)
                ++copied;
        }
        sqlite3_finalize(select);
        return copied;
    }

    // Rescues the rows a moved-aside file still holds into the fresh store, so that damage in
    // one place of the file does not cost the player every saved value. Read as it lies (no
    // journal replay, no side files), so the copy kept aside stays byte for byte what it was.
    void Salvage(const std::filesystem::path& damaged) {
        Connection source;
        if (OpenForReading(damaged, source, true) != SQLITE_OK) return;
        const int copied = CopyRows(source.Get());
        if (copied > 0) spdlog::warn("KeyValueStore: recovered {} saved values from '{}'", copied, damaged.string());
    }

    void Close() {
        FinalizeStatements();
        // close_v2 so that a statement we somehow missed cannot keep the handle (and the file
        // lock) alive.
        sqlite3_close_v2(db);
        db = nullptr;
    }

    // Copies a healthy file that cannot be written into memory, so the session still starts
    // from the player's saved progress instead of from defaults.
    void SeedFrom(const std::filesystem::path& file) {
        seeded = false;
        int rc = SQLITE_OK;
        for (bool frozen : {false, true}) {
            Connection source;
            rc = OpenForReading(file, source, frozen);
            if (rc == SQLITE_OK) rc = CopyInto(db, source.Get());
            if (!NeedsSideFiles(rc)) break;
        }
        seeded = rc == SQLITE_OK;
        if (rc != SQLITE_OK && notSavingWarned)
            spdlog::warn("KeyValueStore: could not read saved values from '{}': {}", file.string(), sqlite3_errstr(rc));
    }

    static int CopyInto(sqlite3* target, sqlite3* source) {
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
        if (!backup) return sqlite3_errcode(target);
        const int rc = sqlite3_backup_step(backup, -1);
        sqlite3_backup_finish(backup);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    // The one notice that this session's progress stays in memory; later failures are quiet,
    // since one per write would bury the log and say nothing new.
    // `fromSaved`: the session holds the file's values; otherwise it could not read them (held
    // by another program, say) and starts from defaults, which the notice must not hide.
    void WarnNotSaving(const std::string& file, const std::string& why, bool fromSaved = true) {
        if (notSavingWarned) return;
        notSavingWarned = true;
        if (fromSaved)
            spdlog::warn(
                "KeyValueStore: progress is not being saved: '{}' cannot be written ({}); playing on from "
                "the values read at start and this session's changes, which last until it ends",
                file, why);
        else
            spdlog::warn(
                "KeyValueStore: progress is not being saved: '{}' cannot be written ({}), nor its saved values "
                "read; this session starts from default values, and the file is left as it is",
                file, why);
    }

    // After a write to the file failed (a full disk, a folder turned read-only): the session
    // goes on from a copy in memory of everything read and written so far.
    bool SwitchToMemory(const std::string& file, const std::string& why) {
        WarnNotSaving(file, why);
        if (inMemory) return true;
        sqlite3* memory = nullptr;
        if (sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            sqlite3_close_v2(memory);
            return false;
        }
        FinalizeStatements();
        sqlite3* disk = db;
        db = memory;
        const bool ready = Setup(true).failure == OpenFailure::None;
        if (ready) {
            CopyRows(disk);
            CopyRows(disk, true);
        }
        sqlite3_close_v2(disk);
        return ready;
    }

    OpenError Fail(OpenError error) {
        Close();
        return error;
    }

    // With `memory`, `file` is only copied in (when `seed` is set), never written.
    OpenError Open(const std::filesystem::path& file, bool memory, bool seed = false) {
        const std::string name = memory ? std::string(":memory:") : file.string();
        int rc = sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) return Fail(SqliteError(db, rc, "open"));
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        if (memory && seed) SeedFrom(file);

        // A store we could read but not write would drop every Set while the caller believes
        // it saved.
        if (sqlite3_db_readonly(db, "main") == 1) return Fail(Unusable("file is read-only"));

        if (!memory) {
            std::string mode;
            rc = QueryText(db, "PRAGMA journal_mode=WAL", mode);
            if (rc != SQLITE_OK) return Fail(SqliteError(db, rc, "journal_mode"));
            if (!EqualsNoCase(mode, "wal")) {
                // Rollback journaling with synchronous=FULL is still durable, only slower.
                spdlog::warn("KeyValueStore: '{}' stays in journal mode '{}', WAL unavailable", name, mode);
            }
        }
        return Setup(memory);
    }

    OpenError Setup(bool memory) {
        inMemory = memory;
        int rc = SQLITE_OK;
        const char* setup[] = {
            "PRAGMA synchronous=FULL",
            "CREATE TABLE IF NOT EXISTS main.kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
            "ATTACH DATABASE ':memory:' AS held",
            "CREATE TABLE held.kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER, value)",
        };
        for (const char* sql : setup) {
            rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) return Fail(SqliteError(db, rc, sql));
        }

        struct Prepared {
            sqlite3_stmt** stmt;
            const char* sql;
        };
        // A held row, a deletion included, hides the file's row of the same key.
        const Prepared statements[] = {
            {&get,
             "SELECT kind, value FROM held.kv WHERE key = ?1 UNION ALL SELECT kind, value FROM main.kv "
             "WHERE key = ?1 AND NOT EXISTS (SELECT 1 FROM held.kv WHERE key = ?1)"},
            {&set, "INSERT OR REPLACE INTO main.kv(key, kind, value) VALUES(?1, ?2, ?3)"},
            {&has,
             "SELECT kind FROM held.kv WHERE key = ?1 UNION ALL SELECT kind FROM main.kv "
             "WHERE key = ?1 AND NOT EXISTS (SELECT 1 FROM held.kv WHERE key = ?1)"},
            {&del, "DELETE FROM main.kv WHERE key = ?1"},
            {&delAll, "DELETE FROM main.kv"},
            {&heldSet, "INSERT OR REPLACE INTO held.kv(key, kind, value) VALUES(?1, ?2, ?3)"},
            {&heldDel, "INSERT OR REPLACE INTO held.kv(key, kind, value) VALUES(?1, NULL, NULL)"},
            {&aside, "INSERT INTO main.kv(key, kind, value) SELECT ?2, kind, value FROM main.kv WHERE key = ?1"},
            {&heldAside, "INSERT INTO held.kv(key, kind, value) SELECT ?2, kind, value FROM main.kv WHERE key = ?1"},
            {&same,
             "SELECT 1 FROM main.kv AS a, main.kv AS b WHERE a.key = ?1 AND b.key = ?2 AND a.kind IS b.kind "
             "AND a.value IS b.value"},
            {&taken,
             "SELECT 1 FROM main.kv WHERE key = ?1 UNION ALL SELECT 1 FROM held.kv WHERE key = ?1 AND kind IS NOT "
             "NULL"},
        };
        for (const auto& p : statements) {
            rc = sqlite3_prepare_v3(db, p.sql, -1, SQLITE_PREPARE_PERSISTENT, p.stmt, nullptr);
            if (rc != SQLITE_OK) return Fail(SqliteError(db, rc, p.sql));
        }
        return {};
    }
};

namespace {

bool BindKey(sqlite3_stmt* stmt, std::string_view key) {
    return sqlite3_bind_text64(stmt, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

void LogFailure(sqlite3* db, const char* what, std::string_view key) {
    spdlog::error("KeyValueStore: {} '{}' failed: {}", what, key, sqlite3_errmsg(db));
}

}  // namespace

KeyValueStore::KeyValueStore(std::filesystem::path file) : m_file(std::move(file)), m_impl(std::make_unique<Impl>()) {
    std::error_code ec;
    const auto parent = m_file.parent_path();
    if (!parent.empty()) {
        std::filesystem::create_directories(parent, ec);
        if (ec) {
            spdlog::error("KeyValueStore: cannot create folder '{}': {}", parent.string(), ec.message());
        }
    }

    m_lock = DataFolderLock::Take(m_file);
    if (!m_lock) {
        // Another game holds the folder: its progress is read, never written over.
        const bool saved = PathExists(m_file);
        OpenError copy = m_impl->Open(m_file, true, saved);
        m_impl->WarnNotSaving(m_file.string(), "another Lane Rush is playing from this data folder",
                              !saved || m_impl->seeded);
        if (copy.failure != OpenFailure::None)
            spdlog::error("KeyValueStore: in-memory store failed too ({})", copy.message);
        return;
    }
    OpenError error = Examine(m_file);
    const bool healthy = error.failure == OpenFailure::None && PathExists(m_file);
    if (error.failure == OpenFailure::None) {
        error = m_impl->Open(m_file, false);
        // The file just read back as a sound store, so a failure now (read-only file, no file
        // handles left, a folder we cannot write) is about where it lives, not what it holds,
        // and moving it aside would only make the progress look lost.
        if (error.failure == OpenFailure::FileUnusable) error.failure = OpenFailure::Transient;
    }
    if (error.failure == OpenFailure::FileUnusable && PathExists(m_file)) {
        const std::string file = m_file.string();
        // The journal files only make sense next to their own database (a leftover WAL would
        // even be replayed into the fresh store), so they move along under the same suffix,
        // which also keeps the moved-aside copy openable together with them.
        static constexpr const char* kSiblings[] = {"-wal", "-shm", "-journal"};
        for (int n = 1; n < 10000 && !m_movedAside; ++n) {
            const std::string target = file + ".corrupt-" + std::to_string(n);
            bool taken = PathExists(target);
            for (const char* suffix : kSiblings) taken = taken || PathExists(target + suffix);
            if (taken) continue;
            if (!RenameNoReplace(m_file, target, ec)) {
                if (ec == std::errc::file_exists) continue;
                spdlog::error("KeyValueStore: cannot move unreadable '{}' to '{}': {}", file, target, ec.message());
                break;
            }
            m_movedAside = target;
            for (const char* suffix : kSiblings) {
                if (!PathExists(file + suffix)) continue;
                if (!RenameNoReplace(file + suffix, target + suffix, ec)) {
                    spdlog::error("KeyValueStore: cannot move '{}{}' aside ({}); removing it", file, suffix,
                                  ec.message());
                    std::filesystem::remove(file + suffix, ec);
                }
            }
        }
        if (m_movedAside) {
            spdlog::warn(
                "KeyValueStore: '{}' could not be used as a store ({}); moved it to '{}' "
                "and started a fresh store",
                file, error.message, m_movedAside->string());
            error = m_impl->Open(m_file, false);
            if (error.failure == OpenFailure::None) m_impl->Salvage(*m_movedAside);
        }
    }

    if (error.failure != OpenFailure::None) {
        // Without a writable file the game still runs, from what the file holds; settings
        // just last for this session.
        const std::string why = error.message;
        error = m_impl->Open(m_file, true, healthy);
        m_impl->WarnNotSaving(m_file.string(), why, !PathExists(m_file) || m_impl->seeded);
        if (error.failure != OpenFailure::None) {
            spdlog::error("KeyValueStore: in-memory store failed too ({})", error.message);
        }
    }
}

KeyValueStore::KeyValueStore() : m_impl(std::make_unique<Impl>()) {
    OpenError error = m_impl->Open({}, true);
    if (error.failure != OpenFailure::None) spdlog::error("KeyValueStore: in-memory store failed ({})", error.message);
}

std::unique_ptr<KeyValueStore> KeyValueStore::InMemory() {
    return std::unique_ptr<KeyValueStore>(new KeyValueStore());
}

KeyValueStore::~KeyValueStore() {
    if (m_impl->anyHeld) Commit();
}

namespace {

// A held deletion reads as no value at all, not as a value of the wrong kind.
bool HeldDeletion(sqlite3_stmt* row) {
    return sqlite3_column_type(row, 0) == SQLITE_NULL;
}

// Reads `key`'s row through `read`; no statement, no row or a held deletion is the default.
template <class T, class Read>
T ReadStored(KeyValueStore::Impl& impl, std::string_view key, const T& defaultValue, Read read) {
    std::lock_guard lock(impl.mutex);
    sqlite3_stmt* stmt = impl.get;
    if (!stmt) return defaultValue;
    StatementUse use(stmt);
    if (!BindKey(stmt, key) || sqlite3_step(stmt) != SQLITE_ROW || HeldDeletion(stmt)) return defaultValue;
    return read(stmt);
}

}  // namespace

int KeyValueStore::GetInt(std::string_view key, int defaultValue) const {
    return ReadStored(*m_impl, key, defaultValue, [&](sqlite3_stmt* stmt) -> int {
        // A whole number stored as text (by hand, or by another build) is still that number.
        std::optional<int64_t> number;
        if (sqlite3_column_type(stmt, 1) == SQLITE_INTEGER && sqlite3_column_int(stmt, 0) != kKindFloat)
            number = sqlite3_column_int64(stmt, 1);
        else if (sqlite3_column_type(stmt, 1) == SQLITE_TEXT)
            number = WholeNumber(ColumnText(stmt, 1));
        if (!number) {
            m_impl->WarnMistyped(key, "a whole number");
            return defaultValue;
        }
        const int64_t v = *number;
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            m_impl->WarnMistyped(key, "a 32-bit whole number");
            return defaultValue;
        }
        return static_cast<int>(v);
    });
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    return ReadStored(*m_impl, key, defaultValue, [&](sqlite3_stmt* stmt) -> float {
        const int kind = sqlite3_column_int(stmt, 0);
        const int type = sqlite3_column_type(stmt, 1);
        if (kind == kKindFloat) {
            if (type == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
            if (type == SQLITE_FLOAT) return static_cast<float>(sqlite3_column_double(stmt, 1));
            return defaultValue;
        }
        if (type == SQLITE_INTEGER) return static_cast<float>(sqlite3_column_int64(stmt, 1));
        if (type == SQLITE_TEXT)
            if (std::optional<int64_t> number = WholeNumber(ColumnText(stmt, 1))) return static_cast<float>(*number);
        m_impl->WarnMistyped(key, "a number");
        return defaultValue;
    });
}

std::string KeyValueStore::GetString(std::string_view key, const std::string& defaultValue) const {
    return ReadStored(*m_impl, key, defaultValue, [&](sqlite3_stmt* stmt) -> std::string {
        // A whole number reads as its decimal text, as the game writes its 64-bit totals.
        if (sqlite3_column_type(stmt, 1) == SQLITE_INTEGER && sqlite3_column_int(stmt, 0) != kKindFloat)
            return std::to_string(sqlite3_column_int64(stmt, 1));
        if (sqlite3_column_type(stmt, 1) != SQLITE_TEXT) {
            m_impl->WarnMistyped(key, "text");
            return defaultValue;
        }
        return ColumnText(stmt, 1);
    });
}

namespace {

// Runs one write; a failure of the file (full disk, a folder or file turned read-only) moves
// the session into memory, warned about once, and the write is made there, so that what the
// game reads back matches what it wrote. While writes are held, `heldStatement` runs instead,
// into memory only, and nothing reaches the file.
template <class Statement, class Bind>
void RunWrite(KeyValueStore::Impl& impl, const std::filesystem::path& file, Statement statement,
              Statement heldStatement, const char* what, std::string_view key, Bind bind) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool held = impl.holding;
        sqlite3_stmt* stmt = impl.*(held ? heldStatement : statement);
        if (!stmt) return;
        int rc = SQLITE_OK;
        {
            StatementUse use(stmt);
            // Without an explicit transaction the statement autocommits, so SQLITE_DONE means
            // the row is in the WAL and synced before we return.
            if (!bind(stmt)) {
                LogFailure(impl.db, what, key);
                return;
            }
            rc = sqlite3_step(stmt);
        }
        if (rc == SQLITE_DONE) {
            if (held)
                impl.anyHeld = true;
            else if (!impl.inMemory)
                ++impl.commits;
            return;
        }
        const std::string why = sqlite3_errmsg(impl.db);
        // A held write never touched the file, so its failure says nothing about the file.
        if (held || impl.inMemory || !impl.SwitchToMemory(file.string(), why)) {
            LogFailure(impl.db, what, key);
            return;
        }
    }
}

// One transaction: what is held, then `body`. A file that fails it moves the session into
// memory (warned once), where the transaction is made again, as a single Set would be.
template <class Body>
bool RunTransaction(KeyValueStore::Impl& impl, const std::filesystem::path& file, const char* what, Body body) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3* db = impl.db;
        if (!db || !impl.set) return false;
        bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        if (ok && impl.anyHeld) ok = sqlite3_exec(db, kApplyHeld, nullptr, nullptr, nullptr) == SQLITE_OK;
        ok = ok && body(impl.set);
        if (ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
            impl.anyHeld = false;
            if (!impl.inMemory) ++impl.commits;
            return true;
        }
        const std::string why = sqlite3_errmsg(db);
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (impl.inMemory || !impl.SwitchToMemory(file.string(), why)) {
            LogFailure(impl.db, "saving", what);
            return false;
        }
    }
    return false;
}

bool BindInt(sqlite3_stmt* s, std::string_view key, int value) {
    return BindKey(s, key) && sqlite3_bind_int(s, 2, kKindInt) == SQLITE_OK &&
           sqlite3_bind_int64(s, 3, value) == SQLITE_OK;
}

bool BindFloat(sqlite3_stmt* s, std::string_view key, float value) {
    return BindKey(s, key) && sqlite3_bind_int(s, 2, kKindFloat) == SQLITE_OK &&
           (std::isnan(value) ? sqlite3_bind_null(s, 3) : sqlite3_bind_double(s, 3, static_cast<double>(value))) ==
               SQLITE_OK;
}

bool BindString(sqlite3_stmt* s, std::string_view key, std::string_view value) {
    return BindKey(s, key) && sqlite3_bind_int(s, 2, kKindString) == SQLITE_OK &&
           sqlite3_bind_text64(s, 3, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

}  // namespace

void KeyValueStore::SetInt(std::string_view key, int value) {
    std::lock_guard lock(m_impl->mutex);
    RunWrite(*m_impl, m_file, &Impl::set, &Impl::heldSet, "saving", key,
             [&](sqlite3_stmt* s) { return BindInt(s, key, value); });
}

void KeyValueStore::SetFloat(std::string_view key, float value) {
    std::lock_guard lock(m_impl->mutex);
    RunWrite(*m_impl, m_file, &Impl::set, &Impl::heldSet, "saving", key,
             [&](sqlite3_stmt* s) { return BindFloat(s, key, value); });
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    std::lock_guard lock(m_impl->mutex);
    RunWrite(*m_impl, m_file, &Impl::set, &Impl::heldSet, "saving", key,
             [&](sqlite3_stmt* s) { return BindString(s, key, value); });
}

bool KeyValueStore::SetStrings(const std::vector<std::pair<std::string, std::string>>& values) {
    std::lock_guard lock(m_impl->mutex);
    return RunTransaction(*m_impl, m_file, "a batch", [&](sqlite3_stmt* set) {
        for (const auto& [key, value] : values) {
            StatementUse use(set);
            if (!BindString(set, key, value) || sqlite3_step(set) != SQLITE_DONE) return false;
        }
        return true;
    });
}

bool KeyValueStore::HasKey(std::string_view key) const {
    std::lock_guard lock(m_impl->mutex);
    sqlite3_stmt* stmt = m_impl->has;
    if (!stmt) return false;
    StatementUse use(stmt);
    return BindKey(stmt, key) && sqlite3_step(stmt) == SQLITE_ROW && !HeldDeletion(stmt);
}

void KeyValueStore::DeleteKey(std::string_view key) {
    std::lock_guard lock(m_impl->mutex);
    RunWrite(*m_impl, m_file, &Impl::del, &Impl::heldDel, "deleting", key,
             [&](sqlite3_stmt* s) { return BindKey(s, key); });
}

void KeyValueStore::DeleteAll() {
    std::lock_guard lock(m_impl->mutex);
    if (!m_impl->holding) {
        RunWrite(*m_impl, m_file, &Impl::delAll, &Impl::delAll, "deleting", "all keys",
                 [](sqlite3_stmt*) { return true; });
        return;
    }
    // Held as a deletion of every key the file has now, over whatever was held before.
    if (!m_impl->db || sqlite3_exec(m_impl->db,
                                    "DELETE FROM held.kv;"
                                    "INSERT INTO held.kv(key, kind, value) SELECT key, NULL, NULL FROM main.kv;",
                                    nullptr, nullptr, nullptr) != SQLITE_OK) {
        LogFailure(m_impl->db, "deleting", "all keys");
        return;
    }
    m_impl->anyHeld = true;
}

bool KeyValueStore::SetHoldingWrites(bool hold) {
    // Writing through while older writes are still held would let those shadow the new ones.
    if (!hold && !Commit()) return false;
    std::lock_guard lock(m_impl->mutex);
    m_impl->holding = hold;
    return true;
}

bool KeyValueStore::IsHoldingWrites() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->holding;
}

bool KeyValueStore::HasHeldWrites() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->anyHeld;
}

bool KeyValueStore::Commit() {
    std::lock_guard lock(m_impl->mutex);
    if (!m_impl->anyHeld) return true;
    return RunTransaction(*m_impl, m_file, "the held values", [](sqlite3_stmt*) { return true; });
}

std::string KeyValueStore::KeepCopyAside(std::string_view key) {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->CopyAside(key);
}

std::string ValueForLog(std::string_view value) {
    constexpr size_t MAX_SHOWN = 200;
    if (value.size() <= MAX_SHOWN) return std::string(value);
    // Cut at a character's start, so the line stays valid UTF-8.
    size_t cut = MAX_SHOWN;
    while (cut > 0 && (static_cast<unsigned char>(value[cut]) & 0xC0) == 0x80) --cut;
    return std::string(value.substr(0, cut)) + "... (" + std::to_string(value.size()) + " bytes)";
}

uint64_t KeyValueStore::CommitCount() const {
    std::lock_guard lock(m_impl->mutex);
    return m_impl->commits;
}

bool KeyValueStore::Checkpoint() {
    std::lock_guard lock(m_impl->mutex);
    if (m_impl->inMemory || !m_impl->db) return true;  // no journal to empty
    const int rc = sqlite3_wal_checkpoint_v2(m_impl->db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
    if (rc == SQLITE_OK) return true;
    spdlog::warn("KeyValueStore: the journal of '{}' could not be emptied: {}", m_file.string(), sqlite3_errstr(rc));
    return false;
}

}  // namespace engine
