/*
 * Sorts stored values by their key: some have a row of their own, the others become items of a
 * bucket. Each read, write or delete of an item works out the bucket from the bucket key alone,
 * then the item's name from bucket key and sub-key, and passes both to the engine's buckets.
 * Nothing here checks KeepsOwnRow before using a bucket, so the caller has to ask it first.
 */
#include "core/SaveDataManager.h"

#include <algorithm>

#include "core/StoredKeys.h"
#include "platform/store/KeyValueStore.h"

namespace VNCore {

SaveDataManager::SaveDataManager(engine::KeyValueStore& store) : m_store(store), m_buckets(store) {
    m_store.SetHoldingWrites(true);
}

SaveDataManager::~SaveDataManager() {
    m_store.SetHoldingWrites(false);
}

bool SaveDataManager::KeepsOwnRow(std::string_view bucketKey) {
    // Plain algorithms: the browser build's library has no ranges yet.
    using std::begin, std::end;
    // Listed keys must match whole, families by their beginning: "bestScoreLevel3" matches through
    // "bestScore".
    return std::find(begin(StoredKeys::OWN_ROWS), end(StoredKeys::OWN_ROWS), bucketKey) != end(StoredKeys::OWN_ROWS) ||
           std::any_of(begin(StoredKeys::OWN_ROW_FAMILIES), end(StoredKeys::OWN_ROW_FAMILIES),
                       [&](std::string_view family) { return bucketKey.starts_with(family); });
}

std::string SaveDataManager::BucketFor(std::string_view bucketKey) {
    if (bucketKey == StoredKeys::MUSIC_ENABLED || bucketKey == StoredKeys::SFX_ENABLED ||
        bucketKey.starts_with(StoredKeys::SETTING_FAMILY))
        return StoredKeys::SETTINGS_BUCKET;
    if (bucketKey.starts_with(StoredKeys::USE_STATS_FAMILY)) return StoredKeys::USE_STATS_BUCKET;
    return StoredKeys::PLAYER_BUCKET;
}

// The parts are joined with no separator: "LevelStars" and "3" give "LevelStars3", and an empty
// sub-key leaves the bucket key as it is.
std::string SaveDataManager::ItemKey(std::string_view bucketKey, std::string_view subKey) {
    std::string item;
    item.reserve(bucketKey.size() + subKey.size());
    return item.append(bucketKey).append(subKey);
}

const engine::SaveValue* SaveDataManager::GetValue(std::string_view bucketKey, std::string_view subKey) {
    return m_buckets.Find(BucketFor(bucketKey), ItemKey(bucketKey, subKey));
}

void SaveDataManager::SetValue(std::string_view bucketKey, std::string_view subKey, engine::SaveValue value) {
    m_buckets.Set(BucketFor(bucketKey), ItemKey(bucketKey, subKey), std::move(value));
}

void SaveDataManager::DeleteKey(std::string_view bucketKey, std::string_view subKey) {
    m_buckets.Delete(BucketFor(bucketKey), ItemKey(bucketKey, subKey));
}

bool SaveDataManager::SaveToDisk() {
    return m_buckets.Save();
}

}  // namespace VNCore
