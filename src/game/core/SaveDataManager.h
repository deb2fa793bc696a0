#pragma once
// SaveDataManager: the core's bucketed save data.
//
// Bucket-for-key rule: a bucket key picks its bucket by name alone, so every sub-key of it
// lands beside it:
//   "MUSIC_ENABLED", "SFX_ENABLED" and any key starting "SETTING_"  → bucket "Settings"
//   any key starting "USESTATS_"                                     → bucket "UseStats"
//   every other key                                                  → bucket "Player"
// Keeping the player's switches apart from progress means a damaged progress bucket never
// costs the settings, and the other way round.
//
// Values set here stay in memory until SaveToDisk (the core's save points: application pause,
// focus loss, quit, SaveBucketData), which writes all changed buckets in one transaction.
#include <memory>
#include <string>

#include "platform/store/SaveBuckets.h"

namespace engine {
class KeyValueStore;
}

namespace VNCore {

class SaveDataManager {
public:
    explicit SaveDataManager(engine::KeyValueStore& store);

    static std::string BucketFor(const std::string& bucketKey);
    static std::string ItemKey(const std::string& bucketKey, const std::string& subKey) { return bucketKey + subKey; }

    // The item of `bucketKey` + `subKey` in the bucket that owns `bucketKey`, or null.
    const engine::SaveValue* GetValue(const std::string& bucketKey, const std::string& subKey);
    void SetValue(const std::string& bucketKey, const std::string& subKey, engine::SaveValue value);
    void DeleteKey(const std::string& bucketKey, const std::string& subKey);
    bool SaveToDisk();
    bool HasUnsavedChanges() const { return m_buckets.HasUnsavedChanges(); }

    engine::KeyValueStore& Store() { return m_store; }

private:
    engine::KeyValueStore& m_store;
    engine::SaveBuckets m_buckets;
};

}  // namespace VNCore
