/*
 * Skips a content check that this same program has already passed on the same files.
 * CheckContentOnce takes a fingerprint of the folder, looks for an empty file of that name in the
 * cache folder, and on a hit returns without checking. On a miss it runs the full check, takes the
 * fingerprint again and leaves the file if both agree. Where no fingerprint can be had, the check
 * runs and nothing is noted, so doubt leads to a check.
 */
#include "app/ContentCheckMemo.h"

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <elf.h>
#include <link.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/Boot.h"
#include "app/ValidateCommand.h"
#include "platform/content/ResourceStore.h"

namespace lanerush {

namespace {

namespace fs = std::filesystem;

// More files than this is no content folder (the check itself refuses it), and reading them
// all would cost more than the check it spares.
constexpr size_t MAX_FILES = 20000;

// Eight bytes at a time; each step is a bijection of the state for a given word, so two inputs
// of one length that differ in one word never meet again.
class Hasher {
public:
    void Word(uint64_t word) {
        m_state ^= word;
        m_state *= 0x9E3779B97F4A7C15ull;
        m_state ^= m_state >> 29;
    }
    // Takes whole words, then a last word of the leftover bytes padded with zeros, then the
    // length. Eleven bytes give three words: eight bytes, three bytes with five zeros, and 11.
    // Without the length, "ab" and "ab" followed by a zero byte would hash alike.
    void Bytes(const void* data, size_t size) {
        const auto* bytes = static_cast<const unsigned char*>(data);
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            uint64_t word;
            std::memcpy(&word, bytes + i, 8);
            Word(word);
        }
        uint64_t tail = 0;
        std::memcpy(&tail, bytes + i, size - i);
        Word(tail);
        Word(size);
    }
    uint64_t Value() const { return m_state; }

private:
    uint64_t m_state = 0x243F6A8885A308D3ull;
};

// The build id the linker stamped into this program: another build, other checks.
std::optional<std::vector<unsigned char>> ProgramBuildId() {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    std::vector<unsigned char> id;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) -> int {
            auto& found = *static_cast<std::vector<unsigned char>*>(out);
            for (int h = 0; h < info->dlpi_phnum && found.empty(); ++h) {
                const ElfW(Phdr)& header = info->dlpi_phdr[h];
                if (header.p_type != PT_NOTE) continue;
                // The loader gives where the program lies as a number.
                const auto* note = reinterpret_cast<const unsigned char*>(  // NOLINT(performance-no-int-to-ptr)
                    info->dlpi_addr + header.p_vaddr);
                size_t at = 0;
                while (at + sizeof(ElfW(Nhdr)) <= header.p_memsz) {
                    ElfW(Nhdr) n;
                    std::memcpy(&n, note + at, sizeof n);
                    // Name and description are each padded to four bytes. A note at 0 with a
                    // 4-byte name and a 20-byte description has a 12-byte header, so its
                    // description starts at 16 and the next note at 36.
                    const size_t name = at + sizeof n, desc = name + ((n.n_namesz + 3) & ~3u);
                    const size_t next = desc + ((n.n_descsz + 3) & ~3u);
                    // A note said to run past its segment ends the walk before its name or
                    // description is read.
                    if (next > header.p_memsz) break;
                    if (n.n_type == NT_GNU_BUILD_ID && n.n_namesz == 4 && std::memcmp(note + name, "GNU", 4) == 0) {
                        found.assign(note + desc, note + desc + n.n_descsz);
                        break;
                    }
                    at = next;
                }
            }
            return 1;  // the first object is the program itself
        },
        &id);
    if (!id.empty()) return id;
#endif
    return std::nullopt;
}

std::optional<std::string> ReadFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    // The stream was opened at its end, so this position is the file's size.
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A file that shrank since it was measured gives fewer bytes and counts as unreadable.
    if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return std::nullopt;
    return bytes;
}

}  // namespace

std::optional<uint64_t> ContentFingerprint(const fs::path& contentDir) {
    // Looked up once per process, since the id does not change while the program runs.
    static const std::optional<std::vector<unsigned char>> program = ProgramBuildId();
    if (!program) return std::nullopt;
    std::error_code ec;
    if (!fs::is_directory(contentDir, ec) || fs::is_symlink(contentDir, ec)) return std::nullopt;
    std::vector<std::pair<std::string, fs::path>> files;
    for (auto it = fs::recursive_directory_iterator(contentDir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Asked before is_directory, which follows links and would let a link to a folder pass as
        // a folder.
        if (it->is_symlink(ec)) return std::nullopt;
        if (it->is_directory(ec)) continue;
        if (!it->is_regular_file(ec) || files.size() == MAX_FILES) return std::nullopt;
        files.emplace_back(fs::relative(it->path(), contentDir, ec).generic_string(), it->path());
    }
    // An error in the walk ends the loop just as the last file does; a partial list must not
    // become a fingerprint.
    if (ec) return std::nullopt;
    // The walk has no set order, so sorting by relative path keeps the fingerprint the same for
    // the same files.
    std::sort(files.begin(), files.end());
    Hasher hash;
    hash.Bytes(program->data(), program->size());
    for (const auto& [relative, file] : files) {
        std::optional<std::string> bytes = ReadFile(file);
        if (!bytes) return std::nullopt;
        // Each call closes with its length, so bytes moved from the end of a path to the start of
        // its file change the words hashed.
        hash.Bytes(relative.data(), relative.size());
        hash.Bytes(bytes->data(), bytes->size());
    }
    return hash.Value();
}

fs::path ContentCheckMemo::DefaultFolder() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // A relative path is passed over, as it would name another folder from each working directory.
    if (cache && cache[0] == '/') return fs::path(cache) / "lanerush" / "content-checks";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return fs::path(home) / ".cache" / "lanerush" / "content-checks";
    return {};
}

namespace {
// Sixteen lower-case hex digits, filled from the right: 0x2F gives fourteen zeros and then 2f. The
// fixed width gives each fingerprint a name of its own.
std::string NameOf(uint64_t fingerprint) {
    static const char* DIGITS = "0123456789abcdef";
    std::string name(16, '0');
    for (int i = 15; i >= 0; --i, fingerprint >>= 4) name[static_cast<size_t>(i)] = DIGITS[fingerprint & 15];
    return name;
}
}  // namespace

bool ContentCheckMemo::Passed(uint64_t fingerprint) const {
    std::error_code ec;
    return !m_folder.empty() && fs::is_regular_file(m_folder / NameOf(fingerprint), ec);
}

void ContentCheckMemo::NotePass(uint64_t fingerprint) {
    if (m_folder.empty()) return;
    std::error_code ec;
    fs::create_directories(m_folder, ec);
    if (ec) return;
    const fs::path noted = m_folder / NameOf(fingerprint);
    { std::ofstream created(noted, std::ios::trunc); }
    // The others, oldest first (files written within one tick of the clock in any order).
    std::vector<std::pair<fs::file_time_type, fs::path>> others;
    for (const auto& entry : fs::directory_iterator(m_folder, ec))
        if (entry.is_regular_file(ec) && entry.path() != noted)
            others.emplace_back(entry.last_write_time(ec), entry.path());
    // With the new file, 63 others make 64, which is the limit, so there is nothing to remove.
    if (others.size() < MAX_KEPT) return;
    std::sort(others.begin(), others.end());
    // Leaves 63 others beside the new file: of 66, those at 0, 1 and 2 go, since 2 + 64 is 66 and
    // 3 + 64 is more.
    for (size_t i = 0; i + MAX_KEPT <= others.size(); ++i) fs::remove(others[i].second, ec);
}

void CheckContentOnce(engine::ResourceStore& resources) {
    ContentCheckMemo memo(ContentCheckMemo::DefaultFolder());
    const std::optional<uint64_t> before = ContentFingerprint(resources.ContentDir());
    if (before && memo.Passed(*before)) return;
    // A failed check leaves by exception, so the note below is reached after a pass alone.
    ValidateContentOrThrow(resources);
    // Noted only for the bytes that were checked: a folder that changed meanwhile is checked
    // again next time.
    if (before && ContentFingerprint(resources.ContentDir()) == before) memo.NotePass(*before);
}

void CheckContentOnce(const fs::path& contentDir) {
    // Component types are registered before the store is checked, as validation binds the files to
    // them.
    RegisterAllTypes();
    engine::ResourceStore resources(contentDir);
    CheckContentOnce(resources);
}

}  // namespace lanerush
