#pragma once
// The values kept in rows of their own in the engine's key-value store (the player's progress
// and the vibration switch: StoredKeys::OWN_ROWS), with the two encodings the store lacks:
// booleans (stored as the ints 1 and 0, true only when exactly 1) and 64-bit integers (stored as
// decimal text).
//
// The facade, Varnel, sends every key that lives in a row here; game code goes through the
// facade. The rows are the engine store's own, so they answer from the first frame on, before
// the core has started, and once it has they reach the disk with everything else at the save
// points. Keys are string views, so a read under a constant makes no heap string.
#include <cstdint>
#include <string>
#include <string_view>

namespace VNGameplay {

struct StoredValueExtension {
    static int GetInt(std::string_view key, int defaultValue);
    static void SetInt(std::string_view key, int value);
    static float GetFloat(std::string_view key, float defaultValue);
    static void SetFloat(std::string_view key, float value);
    static std::string GetString(std::string_view key, const std::string& defaultValue);
    static void SetString(std::string_view key, std::string_view value);
    // The default when the key is missing, empty, or not a whole decimal 64-bit number; a row
    // holding an int reads as that number.
    static int64_t GetLong(std::string_view key, int64_t defaultValue);
    static void SetLong(std::string_view key, int64_t value);
    static bool GetBool(std::string_view key, bool defaultValue);
    static void SetBool(std::string_view key, bool value);
    static void DeleteKey(std::string_view key);
    // Keeps the stored row of `key` whole under another key before a value the caller cannot
    // use is replaced; the key it was copied to, or empty.
    static std::string KeepCopyAside(std::string_view key);
};

}  // namespace VNGameplay
