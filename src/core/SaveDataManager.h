#pragma once
// SaveDataManager: the core's save data, behind the facade (Varnel, core/Tessary.h).
//
// Where a key lives (the keys themselves: core/StoredKeys.h):
//   the player's progress and the vibration switch (StoredKeys::OWN_ROWS, and the families
//   StoredKeys::OWN_ROW_FAMILIES)                          → a row of its own in the store
//   MUSIC_ENABLED, SFX_ENABLED and any key starting SETTING_ → bucket "Settings"
//   any key starting USESTATS_                              → bucket "UseStats"
//   every other key                                         → bucket "Player"
// A bucket key picks its bucket by name alone, so every sub-key of it lands beside it. Keeping
// the player's switches apart from progress means a damaged progress bucket never costs the
// settings, and the other way round.
//
// While it lives, the engine's key-value store holds every write (the values kept in rows of
// their own as well as the buckets) until SaveToDisk, the game's save point, which writes them
// all in one transaction: one sync of the disk, and after a kill either everything as of the
// last save point or everything as of the one before. Save points: the finish line, a crash
// out of the race, a tutorial prompt dismissed, a new best score, a settings switch pressed,
// application pause, focus loss and quit (and the end of the run). When it goes, the store
// writes through again.
#include <memory>
#include <string>
#include <string_view>

#include "platform/store/SaveBuckets.h"

namespace engine {
class KeyValueStore;
}

namespace VNCore {

class SaveDataManager {
public:
    explicit SaveDataManager(engine::KeyValueStore& store);
    ~SaveDataManager();
    SaveDataManager(const SaveDataManager&) = delete;
    SaveDataManager& operator=(const SaveDataManager&) = delete;

    // Whether the key (a bucket key, before any sub-key) is kept in a row of its own.
    static bool KeepsOwnRow(std::string_view bucketKey);
    // The bucket a key's items go to when it is not kept in a row of its own.
    static std::string BucketFor(std::string_view bucketKey);
    static std::string ItemKey(std::string_view bucketKey, std::string_view subKey);

    // The item of `bucketKey` + `subKey` in the bucket that owns `bucketKey`, or null.
    const engine::SaveValue* GetValue(std::string_view bucketKey, std::string_view subKey);
    void SetValue(std::string_view bucketKey, std::string_view subKey, engine::SaveValue value);
    void DeleteKey(std::string_view bucketKey, std::string_view subKey);
    bool SaveToDisk();
    bool HasUnsavedChanges() const { return m_buckets.HasUnsavedChanges(); }

    engine::KeyValueStore& Store() { return m_store; }

private:
    engine::KeyValueStore& m_store;
    engine::SaveBuckets m_buckets;
};

}  // namespace VNCore
