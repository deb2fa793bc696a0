#include <pwd.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "platform/store/KeyValueStore.h"

namespace engine {

namespace {

// An empty variable is treated as unset: `VAR= lanerush` is how people switch a setting off,
// and an empty path would put saves in whatever folder the game happened to start in.
const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return (value && *value) ? value : nullptr;
}

}  // namespace

std::filesystem::path ResolveDataDirectory(const std::filesystem::path& overrideDir) {
    if (!overrideDir.empty()) return overrideDir;
    if (const char* dir = NonEmptyEnv("LANERUSH_DATA_DIR")) return dir;

    // The XDG base-directory rules say a relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = NonEmptyEnv("XDG_DATA_HOME")) {
        const std::filesystem::path base(xdg);
        if (base.is_absolute()) return base / "lanerush";
    }

    std::filesystem::path home;
    if (const char* h = NonEmptyEnv("HOME")) home = h;
    if (home.empty()) {
        // Services and some launchers start the game without HOME; the account database still
        // knows where the home folder is.
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) home = pw->pw_dir;
    }
    if (home.empty()) {
        std::error_code ec;
        auto tmp = std::filesystem::temp_directory_path(ec);
        if (ec) tmp = "/tmp";
        spdlog::warn("No home folder known; saved data goes to '{}', which may not last", (tmp / "lanerush").string());
        return tmp / "lanerush";
    }
    return home / ".local" / "share" / "lanerush";
}

}  // namespace engine
