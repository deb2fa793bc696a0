/*
 * Checks the order in which ResolveDataDirectory picks the data folder: the override, the game's
 * own variable, XDG_DATA_HOME, HOME, and last the account's home folder. The fixture saves the
 * three environment variables before each test and restores them afterwards, because they belong
 * to the whole process. The tests set or clear all three before each call, so no case sees a value
 * left by the one before.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/store/KeyValueStore.h"

namespace engine {
namespace {

const char* const kVariables[] = {"LANERUSH_DATA_DIR", "XDG_DATA_HOME", "HOME"};

// Puts the environment back however a case left it, so later tests see the real one.
class DataDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : kVariables) {
            // The value is copied because a later setenv may invalidate the pointer from getenv.
            // Unset and empty are stored apart, since they are different states to restore.
            const char* value = std::getenv(name);
            m_saved.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override {
        // Matches by index, so m_saved must keep the order of kVariables.
        for (std::size_t i = 0; i < m_saved.size(); ++i) Apply(kVariables[i], m_saved[i]);
    }
    static void Apply(const char* name, const std::optional<std::string>& value) {
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }

private:
    std::vector<std::optional<std::string>> m_saved;
};

TEST_F(DataDirectoryTest, ChoosesTheFirstUsableSourceInOrder) {
    using Opt = std::optional<std::string>;
    const Opt unset;
    struct Case {
        const char* name;
        std::string overrideDir;
        Opt lanerush, xdg, home;
        std::string want;
    };
    const std::vector<Case> cases = {
        {"override beats everything", "/cli/dir", "/env/dir", "/xdg", "/home/p", "/cli/dir"},
        {"relative override kept as given", "saves", "/env/dir", "/xdg", "/home/p", "saves"},
        {"env var beats xdg and home", "", "/env/dir", "/xdg", "/home/p", "/env/dir"},
        {"env var used without xdg", "", "/env/dir", unset, unset, "/env/dir"},
        {"empty env var is ignored", "", "", "/xdg", "/home/p", "/xdg/lanerush"},
        {"absolute xdg", "", unset, "/xdg/data", "/home/p", "/xdg/data/lanerush"},
        {"relative xdg is ignored", "", unset, "relative/data", "/home/p", "/home/p/.local/share/lanerush"},
        {"empty xdg is ignored", "", unset, "", "/home/p", "/home/p/.local/share/lanerush"},
        {"home only", "", unset, unset, "/home/p", "/home/p/.local/share/lanerush"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Apply("LANERUSH_DATA_DIR", c.lanerush);
        Apply("XDG_DATA_HOME", c.xdg);
        Apply("HOME", c.home);
        EXPECT_EQ(ResolveDataDirectory(c.overrideDir), std::filesystem::path(c.want));
    }
}

TEST_F(DataDirectoryTest, WithoutHomeTheAccountsHomeFolderIsUsed) {
    const passwd* pw = ::getpwuid(::getuid());
    ASSERT_NE(pw, nullptr);
    ASSERT_NE(std::string(pw->pw_dir), "");
    // Built before the store code runs, because getpwuid returns static storage that another
    // lookup may overwrite.
    const auto want = std::filesystem::path(pw->pw_dir) / ".local" / "share" / "lanerush";
    // The cast gives both list elements the same type; a bare nullptr beside "" would not compile.
    for (const char* home : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(home ? "empty HOME" : "unset HOME");
        ::unsetenv("LANERUSH_DATA_DIR");
        ::unsetenv("XDG_DATA_HOME");
        if (home)
            ::setenv("HOME", home, 1);
        else
            ::unsetenv("HOME");
        EXPECT_EQ(ResolveDataDirectory(), want);
    }
}

}  // namespace
}  // namespace engine
