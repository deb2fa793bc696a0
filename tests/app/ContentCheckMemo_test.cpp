/*
 * Checks that a content folder is known by its bytes and that a pass remembered for one state of
 * it does not cover another. The first test compares the fingerprint of the shipped content with
 * those of edited copies, and the second drives the memo's folder directly. The third joins both
 * through the real program: it runs on a copy, breaks the copy and runs again. Every edit is made
 * in a scratch folder, so the shipped content is only read.
 */
#include "app/ContentCheckMemo.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/CliSupport.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using lanerush::ContentCheckMemo;
using lanerush::ContentFingerprint;

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Creates the file if it is missing, even for empty bytes. The temporary stream closes at the end
// of the statement, so the bytes are on file before the next reader opens it.
void PutBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The same bytes anywhere give the same fingerprint; any change to a file's bytes, name or
// presence gives another, and a folder with a link in it gives none.
TEST(ContentFingerprint, FollowsEveryByteAndNameOfTheFolder) {
    testsupport::ScratchDir dir("lanerush-fingerprint");
    const fs::path original = dir.Path() / "original";
    fs::copy(LANERUSH_TEST_CONTENT_DIR, original, fs::copy_options::recursive);
    const std::optional<uint64_t> shipped = ContentFingerprint(original);
    ASSERT_TRUE(shipped.has_value());
    EXPECT_EQ(ContentFingerprint(LANERUSH_TEST_CONTENT_DIR), shipped) << "a copy elsewhere is the same content";

    struct Change {
        const char* name;
        std::function<void(const fs::path&)> apply;
    };
    const std::vector<Change> changes{
        {"one byte of a scene, the size kept",
         [](const fs::path& c) {
             std::string scene = Bytes(c / "scenes/B08.json");
             // One digit replaces another, a 3 becoming 4 and a 9 becoming 8, so the length stays
             // and only the bytes' values can give the change away.
             const size_t digit = scene.find_first_of("123456789");
             scene[digit] = scene[digit] == '9' ? '8' : static_cast<char>(scene[digit] + 1);
             PutBytes(c / "scenes/B08.json", scene);
         }},
        {"the last byte of a sound",
         [](const fs::path& c) {
             std::string sound = Bytes(c / "Audio/Clips/Crash.ogg");
             // Flipping the lowest bit changes any byte, 0x4F to 0x4E for instance, so a
             // fingerprint that stopped short of the end would be caught.
             sound.back() = static_cast<char>(sound.back() ^ 1);
             PutBytes(c / "Audio/Clips/Crash.ogg", sound);
         }},
        {"a file renamed", [](const fs::path& c) { fs::rename(c / "scenes/B08.json", c / "scenes/B8.json"); }},
        {"a file removed", [](const fs::path& c) { fs::remove(c / "Sprites/star.png"); }},
        {"an empty file added", [](const fs::path& c) { PutBytes(c / "scenes/Extra.json", ""); }},
        {"two files' bytes swapped",
         [](const fs::path& c) {
             // Both files are read before either is written, or the second write would put back
             // its own bytes. The folder keeps the same names and the same contents, just paired
             // differently.
             const std::string a = Bytes(c / "Fonts/Place.json"), b = Bytes(c / "Fonts/PlaceGold.json");
             PutBytes(c / "Fonts/Place.json", b);
             PutBytes(c / "Fonts/PlaceGold.json", a);
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        const fs::path copy = dir.Path() / "changed";
        // Each change starts from an unedited copy. Without the removal, the copy below would
        // throw on the files already there.
        fs::remove_all(copy);
        fs::copy(original, copy, fs::copy_options::recursive);
        change.apply(copy);
        const std::optional<uint64_t> changed = ContentFingerprint(copy);
        // An absent fingerprint also compares unequal to the shipped one, so it has to be ruled
        // out first.
        ASSERT_TRUE(changed.has_value());
        EXPECT_NE(changed, shipped);
    }

    const fs::path linked = dir.Path() / "linked";
    fs::copy(original, linked, fs::copy_options::recursive);
    fs::remove(linked / "scenes/B08.json");
    // The link leads to the very bytes it replaces, so following it would read the same content;
    // it is the link itself that must be refused.
    fs::create_symlink(original / "scenes/B08.json", linked / "scenes/B08.json");
    EXPECT_FALSE(ContentFingerprint(linked).has_value());
    EXPECT_FALSE(ContentFingerprint(dir.Path() / "nowhere").has_value());
}

TEST(ContentCheckMemo, RemembersEachPassNotedAndKeepsTheNewest) {
    testsupport::ScratchDir dir("lanerush-memo");
    ContentCheckMemo memo(dir.Path() / "checks");
    EXPECT_FALSE(memo.Passed(42));
    memo.NotePass(42);
    EXPECT_TRUE(memo.Passed(42));
    EXPECT_FALSE(memo.Passed(43));
    // A second memo on the same folder can only know of 42 from what the first one left on disk.
    EXPECT_TRUE(ContentCheckMemo(dir.Path() / "checks").Passed(42)) << "kept for the next launch";

    // With 42 from above, MAX_KEPT + 6 passes are noted in all, so six must have gone when
    // MAX_KEPT files remain.
    for (uint64_t i = 0; i < ContentCheckMemo::MAX_KEPT + 5; ++i) memo.NotePass(1000 + i);
    size_t kept = 0;
    for (const auto& entry : fs::directory_iterator(dir.Path() / "checks")) kept += entry.is_regular_file();
    EXPECT_EQ(kept, ContentCheckMemo::MAX_KEPT);
    EXPECT_TRUE(memo.Passed(1000 + ContentCheckMemo::MAX_KEPT + 4)) << "the newest stays";

    // An empty path gives the memo no folder: noting a pass is accepted but nothing is remembered.
    ContentCheckMemo none{fs::path()};
    none.NotePass(7);
    EXPECT_FALSE(none.Passed(7));
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        // The old value is copied before setenv, which may invalidate the pointer getenv returned.
        if (const char* old = std::getenv(name)) m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* m_name;
    // Empty when the variable was not set, which differs from set to an empty string: the
    // destructor then unsets it.
    std::optional<std::string> m_old;
};

// A pass is noted for the content that passed, and content broken after it (its size kept, so
// only its bytes tell) is checked again and named, by every command that boots the game.
TEST(ContentCheckMemo, ContentBrokenAfterAPassIsCheckedAgainAndNamed) {
    testsupport::ScratchDir dir("lanerush-memo-cli");
    // The launched programs inherit this, so they start with no passes noted by earlier runs.
    ScopedEnv cache("XDG_CACHE_HOME", (dir.Path() / "cache").string());
    const fs::path content = dir.Path() / "content";
    fs::copy(LANERUSH_TEST_CONTENT_DIR, content, fs::copy_options::recursive);
    const fs::path checks = dir.Path() / "cache/lanerush/content-checks";

    testsupport::CliResult first = testsupport::RunLanerush("track 4 --content " + content.string());
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_TRUE(fs::is_directory(checks));
    EXPECT_EQ(std::distance(fs::directory_iterator(checks), fs::directory_iterator()), 1);
    testsupport::CliResult again = testsupport::RunLanerush("track 4 --content " + content.string());
    EXPECT_EQ(again.out, first.out);

    // A comma of the chunk's end point becomes a space: no longer JSON, and the same size.
    std::string scene = Bytes(content / "scenes/B08.json");
    const size_t field = scene.find("\"m_endPoint\"");
    ASSERT_NE(field, std::string::npos);
    // The quoted name is 12 characters long, so the search starts two past its closing quote,
    // within the field's value.
    const size_t comma = scene.find(',', field + 14);
    scene.replace(comma, 1, " ");
    PutBytes(content / "scenes/B08.json", scene);
    for (const char* command : {"track 4", "sim --races 1"}) {
        SCOPED_TRACE(command);
        testsupport::CliResult broken =
            testsupport::RunLanerush(std::string(command) + " --content " + content.string());
        EXPECT_EQ(broken.exitCode, 1);
        EXPECT_NE(broken.err.find("lanerush: broken content: " + (content / "scenes/B08.json").string()),
                  std::string::npos)
            << broken.err;
    }
    // Still the first run's single entry: neither the repeated run nor the two broken ones added
    // any.
    EXPECT_EQ(std::distance(fs::directory_iterator(checks), fs::directory_iterator()), 1) << "no pass for broken";
}

}  // namespace
