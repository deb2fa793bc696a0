/*
 * Keeps typed save items in memory by bucket and turns each bucket into one JSON row of the store
 * and back. Reads and edits reach a bucket through Load, which fills the cache from the store once
 * and moves a row it can't decode out of the way. Edits then pass through Changed, which either
 * hands the encoded row to a store that is holding writes or only flags the bucket. Save encodes
 * the flagged buckets, so unsaved work can sit in two places: the flags here and the writes held
 * by the store.
 */
#include "platform/store/SaveBuckets.h"

#include <spdlog/spdlog.h>

#include <nlohmann/json.hpp>

#include "platform/store/KeyValueStore.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// Items are tagged by kind, so an int and a float with a whole value stay apart.
Json EncodeItem(const SaveValue& value) {
    // The tag is picked at compile time from the alternative held; the last branch takes the only
    // one left, SaveDictionary. An int64_t 5 becomes {"int": 5}, a double 5 becomes {"float":
    // 5.0}.
    return std::visit(
        [](const auto& v) -> Json {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, int64_t>)
                return {{"int", v}};
            else if constexpr (std::is_same_v<V, double>)
                return {{"float", v}};
            else if constexpr (std::is_same_v<V, std::string>)
                return {{"string", v}};
            else if constexpr (std::is_same_v<V, SaveList>)
                return {{"list", v}};
            else
                return {{"dictionary", v}};
        },
        value);
}

// Reverses EncodeItem. The value must match its tag, and lists and maps are built in locals, so
// `out` is untouched whenever this returns false.
bool Decode(const Json& j, SaveValue& out) {
    if (!j.is_object() || j.size() != 1) return false;
    const auto item = j.begin();
    const std::string& kind = item.key();
    const Json& v = item.value();
    if (kind == "int" && v.is_number_integer())
        out = v.get<int64_t>();
    else if (kind == "float" && v.is_number())
        out = v.get<double>();
    else if (kind == "string" && v.is_string())
        out = v.get<std::string>();
    else if (kind == "list" && v.is_array()) {
        SaveList list;
        for (const Json& e : v) {
            if (!e.is_string()) return false;
            list.push_back(e.get<std::string>());
        }
        out = std::move(list);
    } else if (kind == "dictionary" && v.is_object()) {
        SaveDictionary map;
        for (const auto& [key, e] : v.items()) {
            if (!e.is_string()) return false;
            map[key] = e.get<std::string>();
        }
        out = std::move(map);
    } else {
        return false;
    }
    return true;
}

}  // namespace

SaveBuckets::SaveBuckets(KeyValueStore& store) : m_store(store) {}

// The returned reference stays good while other buckets load, because std::map never moves its
// nodes and no bucket is erased from m_buckets.
SaveBuckets::Bucket& SaveBuckets::Load(const std::string& name) {
    auto it = m_buckets.find(name);
    if (it != m_buckets.end()) return it->second;
    // Inserted before the store is asked, so a bucket with no row is cached as empty too and later
    // calls skip the lookup.
    Bucket& bucket = m_buckets[name];
    const std::string row = ROW_PREFIX + name;
    if (!m_store.HasKey(row)) return bucket;
    const std::string text = m_store.GetString(row, "");
    std::string problem;
    // With exceptions turned off, malformed text yields a discarded value, which the next test
    // catches.
    Json document = Json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        problem = "is not a JSON object";
    } else if (!document.contains("version") || !document["version"].is_number_integer() ||
               document["version"].get<int64_t>() != VERSION) {
        problem = "has no version this build reads";
    } else if (!document.contains("items") || !document["items"].is_object()) {
        problem = "has no items";
    } else {
        for (const auto& [key, value] : document["items"].items()) {
            SaveValue decoded;
            if (!Decode(value, decoded)) {
                problem = "has an unreadable item '" + key + "'";
                break;
            }
            bucket.items[key] = std::move(decoded);
        }
    }
    if (problem.empty()) return bucket;
    // Items decoded before the bad one are dropped as well: a bucket is taken whole or not at all.
    bucket.items.clear();
    std::string aside;
    // Takes the first free number, so an earlier copy is never overwritten: with ".corrupt-1"
    // present, the text goes to ".corrupt-2".
    for (int n = 1;; ++n) {
        aside = row + ".corrupt-" + std::to_string(n);
        if (!m_store.HasKey(aside)) break;
    }
    // The copy comes first: a kill between the two steps leaves the row to be moved again.
    m_store.SetString(aside, text);
    m_store.DeleteKey(row);
    spdlog::warn("save data: bucket '{}' {}; moved aside to '{}', its values start from their defaults", name, problem,
                 aside);
    return bucket;
}

const SaveValue* SaveBuckets::Find(const std::string& bucket, const std::string& item) {
    Bucket& b = Load(bucket);
    auto it = b.items.find(item);
    // The pointer leads into the cached map: a later Set of the same item changes the value behind
    // it, and a Delete of that item leaves it dangling.
    return it == b.items.end() ? nullptr : &it->second;
}

std::string SaveBuckets::Encode(const Bucket& bucket) const {
    // Starts as an explicit object because a default Json is null, and Load would reject a row
    // whose items are null. An empty bucket must still encode as {}.
    Json items = Json::object();
    for (const auto& [key, value] : bucket.items) items[key] = EncodeItem(value);
    return Json{{"version", VERSION}, {"items", items}}.dump();
}

void SaveBuckets::Changed(const std::string& name, Bucket& bucket) {
    // A flag set before holding began is left alone here; Save then encodes that bucket again from
    // its current items, which gives the same row.
    if (m_store.IsHoldingWrites())
        m_store.SetString(ROW_PREFIX + name, Encode(bucket));
    else
        bucket.changed = true;
}

void SaveBuckets::Set(const std::string& bucket, const std::string& item, SaveValue value) {
    Bucket& b = Load(bucket);
    b.items[item] = std::move(value);
    Changed(bucket, b);
}

void SaveBuckets::Delete(const std::string& bucket, const std::string& item) {
    Bucket& b = Load(bucket);
    // Deleting an item that isn't there changes nothing, so it causes no write.
    if (b.items.erase(item)) Changed(bucket, b);
}

bool SaveBuckets::Save() {
    std::vector<std::pair<std::string, std::string>> rows;
    for (auto& [name, bucket] : m_buckets)
        if (bucket.changed) rows.emplace_back(ROW_PREFIX + name, Encode(bucket));
    // No flagged bucket doesn't mean nothing to write: rows handed over by Changed may be waiting
    // in the store.
    if (rows.empty()) return m_store.Commit();
    if (!m_store.SetStrings(rows)) return false;
    // Flags are cleared only after the store accepted the batch, so a refused Save can be repeated
    // with the same buckets.
    for (auto& [name, bucket] : m_buckets) bucket.changed = false;
    return true;
}

bool SaveBuckets::HasUnsavedChanges() const {
    for (const auto& [name, bucket] : m_buckets)
        if (bucket.changed) return true;
    return m_store.HasHeldWrites();
}

}  // namespace engine
