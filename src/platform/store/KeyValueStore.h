#pragma once
// Player settings and progress, kept across launches in one SQLite file.
//
// Every Set* is written through before it returns (one autocommitted statement, WAL journal,
// synchronous=FULL), so a value whose Set returned survives the process being killed at any
// moment. While writes are held (SetHoldingWrites), Sets and Deletes wait in memory instead,
// where reads through this store see them at once, and Commit writes them all in one
// transaction: after a kill the file holds all of them or none, and the disk is synced once
// instead of once per value. A file that cannot be opened or read as a store is moved aside (renamed with a
// ".corrupt-<n>" suffix) with a warning, and a fresh store takes its place: the game goes on.
// A sound store that cannot be written (a read-only file or folder, a full disk, at open or
// at any later write) is never moved aside: its values are read into memory and the session
// plays on from them, with one warning that progress is not being saved. So does a second
// process on the same file (see DataFolderLock): it never writes over the first one's progress.
// All SQL is parameterised; keys and values never become part of a statement's text.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class DataFolderLock;

class KeyValueStore {
public:
    // Opens (or creates) the store file; creates missing parent folders.
    explicit KeyValueStore(std::filesystem::path file);
    // A store that lives in memory alone, for a run whose values are nobody's progress (a level
    // built to be printed): it starts empty and reads and writes as a file store does, but no
    // file, folder lock or disk sync is involved, and nothing of it outlives the object.
    static std::unique_ptr<KeyValueStore> InMemory();
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // Values keep their kind. A whole number reads as itself whether it is stored as a number
    // or as its decimal text (GetString gives an int as its text); GetFloat reads an int as
    // that number, so a setting can become fractional without resetting. Any other value of
    // another kind reads as the default, with one warning per key, and the stored row is first
    // copied whole (kind and raw value) to "<key>.unreadable-<n>", so a default written over it
    // later loses nothing.
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, const std::string& defaultValue = "") const;

    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    // Writes several strings in one transaction, together with whatever is held: after a kill
    // either all of them are stored or none is. Returns false (with a warning) when the write
    // failed and nothing changed; a store whose file cannot take it holds the batch in memory
    // for the session, as with every Set.
    bool SetStrings(const std::vector<std::pair<std::string, std::string>>& values);

    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Held writes, for callers that save at chosen moments rather than value by value. Turning
    // holding off commits what is held first (false, still holding, when that failed); so does
    // the destructor, since an orderly end of the run must not lose what it set. Only a kill
    // (or a file that cannot be written even into memory) loses held writes.
    bool SetHoldingWrites(bool hold);
    bool IsHoldingWrites() const;
    bool HasHeldWrites() const;
    // Writes everything held in one transaction (BEGIN IMMEDIATE ... COMMIT); true at once when
    // nothing is held. A file that fails it moves the session into memory (warned once), where
    // the writes are made instead; false only when even that failed, and the writes stay held.
    bool Commit();
    // Write transactions that reached the file since it was opened: one per written-through
    // Set or Delete, one per Commit or SetStrings that wrote. Each is one sync of the journal.
    uint64_t CommitCount() const;
    // Copies the stored row of `key` whole to a free "<key>.unreadable-<n>" (through the held
    // writes while they are held), for a caller that cannot read a value and is about to write
    // a default over it. The key copied to, or empty when there was no row to copy.
    std::string KeepCopyAside(std::string_view key);
    // Moves everything the journal (the WAL file) holds into the store file and empties the
    // journal, so the store is one file again: for whoever copies the files elsewhere (a
    // browser's storage) and must not copy a journal that only grows. False when the journal
    // could not be emptied (a reader holds it, or the file cannot be written); nothing is lost.
    bool Checkpoint();

    const std::filesystem::path& File() const { return m_file; }  // empty for an in-memory store
    // The path the unreadable file was moved to at open, if that happened.
    const std::optional<std::filesystem::path>& MovedAsideFile() const { return m_movedAside; }

    struct Impl;  // the SQLite side, private to the store's source

private:
    KeyValueStore();  // InMemory's

    std::filesystem::path m_file;
    std::optional<std::filesystem::path> m_movedAside;
    // Released only after the file is closed; null when another process holds the folder.
    std::shared_ptr<DataFolderLock> m_lock;
    std::unique_ptr<Impl> m_impl;
};

// At most 200 characters of a stored value (cut at a character boundary, then its size), for
// a log line: a damaged value may be megabytes long.
std::string ValueForLog(std::string_view value);

// The folder for saved data: LANERUSH_DATA_DIR if set, else $XDG_DATA_HOME/lanerush when
// XDG_DATA_HOME is an absolute path, else ~/.local/share/lanerush. `overrideDir` (--data-dir)
// wins over all of them when not empty.
std::filesystem::path ResolveDataDirectory(const std::filesystem::path& overrideDir = {});

}  // namespace engine
