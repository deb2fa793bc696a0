#pragma once
// Encodings the key-value store lacks: booleans (stored as the ints 1 and 0, true only when
// exactly 1) and 64-bit integers (stored as decimal text).
#include <cstdint>
#include <string>

namespace VNGameplay {

struct StoredValueExtension {
    // The default when the key is missing, empty, or not a whole decimal 64-bit number.
    static int64_t GetLong(const std::string& key, int64_t defaultValue);
    static void SetLong(const std::string& key, int64_t value);
    static bool GetBool(const std::string& key, bool defaultValue);
    static void SetBool(const std::string& key, bool value);
};

}  // namespace VNGameplay
