#pragma once
// Scratch folders for tests: each test writes its own content and data into a fresh folder,
// never into the real content/ or the user's data directory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

// A new empty folder under the temporary directory, named `prefix`-XXXXXX; the caller removes it.
inline std::filesystem::path MakeTempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed for " << pattern;
    return pattern;
}

// A scratch folder that removes itself.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& prefix = "lanerush-test") : m_path(MakeTempDir(prefix)) {}
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

    // Writes `text` to `relative` below the folder, creating the folders on the way.
    std::filesystem::path Write(const std::string& relative, const std::string& text) const {
        std::filesystem::path file = m_path / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << text;
        EXPECT_TRUE(out.good()) << file;
        return file;
    }

private:
    std::filesystem::path m_path;
};

}  // namespace testsupport
