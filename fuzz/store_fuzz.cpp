// Opens arbitrary bytes as the saved-values file, as a damaged disk or a hand-edited save
// would leave it: the store must open (moving an unusable file aside), answer every read with
// a value or the default, take writes, and read them back after a reopen.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzFolder.h"
#include "platform/store/KeyValueStore.h"

namespace {

const std::filesystem::path& Folder() {
    return fuzzsupport::Folder("store");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = Folder() / "store.sqlite";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Folder(), ec)) std::filesystem::remove_all(entry, ec);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    {
        engine::KeyValueStore store(file);
        for (const char* key : {"CurrentLevel", "DisplayLevel", "ChangedLanes", "Bank", "bestScoreDetaulf"}) {
            (void)store.GetInt(key, 1);
            (void)store.GetFloat(key, 1.0f);
            (void)store.GetString(key, "x");
            (void)store.HasKey(key);
        }
        store.SetInt("CurrentLevel", 7);
        store.SetString("Bank", "123");
        if (store.GetInt("CurrentLevel", 0) != 7 || store.GetString("Bank") != "123") __builtin_trap();
    }
    engine::KeyValueStore reopened(file);
    if (reopened.GetInt("CurrentLevel", 0) != 7) __builtin_trap();
    return 0;
}
