#pragma once
// Helpers shared by the store tests: a private scratch folder per test, and raw file access for
// preparing damaged stores and checking what was left on disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/ScratchDir.h"

namespace engine::testing {

struct ScratchDir : testsupport::ScratchDir {
    ScratchDir() : testsupport::ScratchDir("lanerush-store") {}
};

inline void WriteFile(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << file;
}

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace engine::testing
