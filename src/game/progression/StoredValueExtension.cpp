/*
 * Stores 64-bit numbers as text and booleans as the integers 1 and 0 in the current engine's
 * key-value store, which is looked up afresh on each call.
 */
#include "progression/StoredValueExtension.h"

#include <charconv>

#include <spdlog/spdlog.h>

#include "platform/loop/Engine.h"
#include "platform/store/KeyValueStore.h"

namespace VNGameplay {

namespace {
engine::KeyValueStore& Store() { return engine::Engine::Current().Store(); }
}  // namespace

int64_t StoredValueExtension::GetLong(const std::string& key, int64_t defaultValue) {
    std::string text = Store().GetString(key, "");
    // A missing key and a stored empty text both end here, without a warning.
    if (text.empty()) return defaultValue;
    int64_t value = 0;
    // Parsing stops at the first character that does not fit, so "12x" yields 12 without an error;
    // only the end check rejects it.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Damaged text must not turn a balance into 0; keep the caller's default instead.
    if (error != std::errc() || end != text.data() + text.size()) {
        spdlog::warn("stored value '{}' is not a whole 64-bit number ('{}'); using {}", key, text, defaultValue);
        return defaultValue;
    }
    return value;
}

void StoredValueExtension::SetLong(const std::string& key, int64_t value) { Store().SetString(key, std::to_string(value)); }

bool StoredValueExtension::GetBool(const std::string& key, bool defaultValue) {
    // Only a stored 1 reads as true; a 2 would give false.
    return Store().GetInt(key, defaultValue ? 1 : 0) == 1;
}

void StoredValueExtension::SetBool(const std::string& key, bool value) { Store().SetInt(key, value ? 1 : 0); }

}  // namespace VNGameplay
