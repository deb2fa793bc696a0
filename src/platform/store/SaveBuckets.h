#pragma once
// SaveBuckets: save data kept in named buckets, each a set of typed items, stored as rows of
// the key-value store.
//
// A bucket is read from the store the first time one of its items is asked for, and held in
// memory from then on. Set marks its bucket changed; nothing reaches the file until Save, which
// writes every changed bucket in one transaction, together with whatever else the store holds
// (see KeyValueStore::SetHoldingWrites): after a kill at any moment, the file holds either
// everything as of the last Save that returned or everything as of the one before, never a
// mix. Each bucket is the store's string "save-bucket/<name>", a JSON object
// {"version": 1, "items": {...}}. While the store holds writes, a changed bucket is handed to it
// at once, so that Save itself encodes nothing: a save point in the middle of a race costs the
// frame no allocation.
//
// A bucket row that cannot be read (not JSON, not that shape, a version from a newer build) is
// moved aside to "save-bucket/<name>.corrupt-<n>" with a warning, and the bucket starts empty:
// its items read as their defaults, and the next Save writes a fresh bucket.
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace engine {

class KeyValueStore;

using SaveList = std::vector<std::string>;
using SaveDictionary = std::map<std::string, std::string>;
// A long is kept as its decimal text, so a 64-bit value survives the JSON round trip exactly.
using SaveValue = std::variant<int64_t, double, std::string, SaveList, SaveDictionary>;

class SaveBuckets {
public:
    static constexpr const char* ROW_PREFIX = "save-bucket/";
    static constexpr int VERSION = 1;

    explicit SaveBuckets(KeyValueStore& store);

    // The item, or null when the bucket has no such item.
    const SaveValue* Find(const std::string& bucket, const std::string& item);
    void Set(const std::string& bucket, const std::string& item, SaveValue value);
    void Delete(const std::string& bucket, const std::string& item);

    // Writes every changed bucket and everything the store holds in one transaction; false
    // (changes kept for the next try) when the store refused.
    bool Save();
    bool HasUnsavedChanges() const;

private:
    struct Bucket {
        std::map<std::string, SaveValue> items;
        bool changed = false;
    };
    Bucket& Load(const std::string& name);
    std::string Encode(const Bucket& bucket) const;
    void Changed(const std::string& name, Bucket& bucket);

    KeyValueStore& m_store;
    std::map<std::string, Bucket> m_buckets;
};

}  // namespace engine
