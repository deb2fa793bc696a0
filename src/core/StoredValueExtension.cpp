/*
 * Reads and writes single rows of the current engine's store, and adds the bool and 64-bit forms
 * on top of its int and text calls. No state is kept here: each call fetches the store again, so
 * it follows a change of engine. An engine must be current when any of these is called.
 */
#include "core/StoredValueExtension.h"

#include <spdlog/spdlog.h>

#include <charconv>

#include "platform/loop/Engine.h"
#include "platform/store/KeyValueStore.h"

namespace VNGameplay {

namespace {
engine::KeyValueStore& Store() {
    return engine::Engine::Current().GetStore();
}
}  // namespace

int StoredValueExtension::GetInt(std::string_view key, int defaultValue) {
    return Store().GetInt(key, defaultValue);
}

void StoredValueExtension::SetInt(std::string_view key, int value) {
    Store().SetInt(key, value);
}

float StoredValueExtension::GetFloat(std::string_view key, float defaultValue) {
    return Store().GetFloat(key, defaultValue);
}

void StoredValueExtension::SetFloat(std::string_view key, float value) {
    Store().SetFloat(key, value);
}

std::string StoredValueExtension::GetString(std::string_view key, const std::string& defaultValue) {
    return Store().GetString(key, defaultValue);
}

void StoredValueExtension::SetString(std::string_view key, std::string_view value) {
    Store().SetString(key, value);
}

int64_t StoredValueExtension::GetLong(std::string_view key, int64_t defaultValue) {
    const std::string text = Store().GetString(key, "");
    // Traced: a row holding int 5 returns 5 at the first question. A row holding int 0 answers 0
    // both times and returns 0. A missing row answers 0, then 1, and gives the default.
    if (text.empty()) {
        // No text: a row that holds an int still says how much. Asked with two defaults, only
        // an int row answers the same to both.
        const int number = Store().GetInt(key, 0);
        if (number != 0 || Store().GetInt(key, 1) == 0) return number;
        return defaultValue;
    }
    int64_t value = 0;
    // from_chars stops at the first character it can't use, so for "12x" `end` falls short of the
    // text's end. A number too large for 64 bits sets `error`. Both count as damage.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Damaged text must not turn a balance into 0; keep the caller's default instead.
    if (error != std::errc() || end != text.data() + text.size()) {
        // The copy is made before returning, since the caller may next write a new value over this
        // row.
        const std::string copy = KeepCopyAside(key);
        spdlog::warn("stored value '{}' is not a whole 64-bit number ('{}'); using {}{}", key,
                     engine::ValueForLog(text), defaultValue,
                     copy.empty() ? std::string() : ", the value is kept whole as '" + copy + "'");
        return defaultValue;
    }
    return value;
}

std::string StoredValueExtension::KeepCopyAside(std::string_view key) {
    return Store().KeepCopyAside(key);
}

void StoredValueExtension::SetLong(std::string_view key, int64_t value) {
    Store().SetString(key, std::to_string(value));
}

bool StoredValueExtension::GetBool(std::string_view key, bool defaultValue) {
    // A stored 2 reads as false, even when the default is true.
    return Store().GetInt(key, defaultValue ? 1 : 0) == 1;
}

void StoredValueExtension::SetBool(std::string_view key, bool value) {
    Store().SetInt(key, value ? 1 : 0);
}

void StoredValueExtension::DeleteKey(std::string_view key) {
    Store().DeleteKey(key);
}

}  // namespace VNGameplay
