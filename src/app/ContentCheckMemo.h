#pragma once
// The boot's content check, remembered: a content folder that passed it is noted by a
// fingerprint of every file in it (paths and bytes) and of the program that checked it, so the
// next launch over the same content by the same build skips the check, which reads and binds
// every file of the folder. Any change to any file, or another build, checks again; only a
// pass is remembered, so broken content is checked, and named, at every launch. `lanerush
// validate` always checks in full.
#include <cstdint>
#include <filesystem>
#include <optional>

namespace engine {
class ResourceStore;
}

namespace lanerush {

// A fingerprint of a content folder and of this program, or none when one cannot be taken
// safely: a link inside the folder (the loader refuses one that leads out of it, which a copy
// of the bytes would not show), a file that cannot be read, a program without a build id.
std::optional<uint64_t> ContentFingerprint(const std::filesystem::path& contentDir);

// The passes noted so far, one empty file each in `folder`; an empty folder path notes none.
class ContentCheckMemo {
public:
    // At most this many passes are kept; the oldest go first, never the one just noted.
    static constexpr size_t MAX_KEPT = 64;

    explicit ContentCheckMemo(std::filesystem::path folder) : m_folder(std::move(folder)) {}
    // $XDG_CACHE_HOME/lanerush/content-checks, else ~/.cache/lanerush/content-checks; empty
    // when neither can be found.
    static std::filesystem::path DefaultFolder();

    bool Passed(uint64_t fingerprint) const;
    // Best effort: a folder that cannot be written only means the next launch checks again.
    void NotePass(uint64_t fingerprint);

private:
    std::filesystem::path m_folder;
};

// ValidateContentOrThrow, unless this build has passed the same content before.
void CheckContentOnce(engine::ResourceStore& resources);
void CheckContentOnce(const std::filesystem::path& contentDir);

}  // namespace lanerush
