/*
 * Routes each item to a bucket chosen from its bucket key alone. Reads, writes and deletes build
 * the same bucket and item key, so they meet on one entry, and SaveToDisk passes the changes on.
 */
#include "core/SaveDataManager.h"

#include "platform/store/KeyValueStore.h"

namespace VNCore {

SaveDataManager::SaveDataManager(engine::KeyValueStore& store) : m_store(store), m_buckets(store) {
    // The hold on the store's writes lasts as long as this object: the destructor lifts it.
    m_store.SetHoldingWrites(true);
}

SaveDataManager::~SaveDataManager() { m_store.SetHoldingWrites(false); }

std::string SaveDataManager::BucketFor(const std::string& bucketKey) {
    // rfind at position 0 can match only at the start, so "SETTING_X" goes to Settings but
    // "MY_SETTING_X" to Player.
    if (bucketKey == "MUSIC_ENABLED" || bucketKey == "SFX_ENABLED" || bucketKey.rfind("SETTING_", 0) == 0) return "Settings";
    if (bucketKey.rfind("USESTATS_", 0) == 0) return "UseStats";
    return "Player";
}

const engine::SaveValue* SaveDataManager::GetValue(const std::string& bucketKey, const std::string& subKey) {
    return m_buckets.Find(BucketFor(bucketKey), ItemKey(bucketKey, subKey));
}

void SaveDataManager::SetValue(const std::string& bucketKey, const std::string& subKey, engine::SaveValue value) {
    m_buckets.Set(BucketFor(bucketKey), ItemKey(bucketKey, subKey), std::move(value));
}

void SaveDataManager::DeleteKey(const std::string& bucketKey, const std::string& subKey) {
    m_buckets.Delete(BucketFor(bucketKey), ItemKey(bucketKey, subKey));
}

bool SaveDataManager::SaveToDisk() { return m_buckets.Save(); }

}  // namespace VNCore
