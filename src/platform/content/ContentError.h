#pragma once
#include <stdexcept>
#include <string>

namespace engine {

// A content file that cannot be used: which file, where in it (a JSON pointer, "/" for the
// whole document) and what was expected there.
class ContentError : public std::runtime_error {
public:
    ContentError(std::string file, std::string jsonPath, std::string expected)
        : std::runtime_error(file + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + expected),
          m_file(std::move(file)),
          m_jsonPath(jsonPath.empty() ? "/" : std::move(jsonPath)),
          m_expected(std::move(expected)) {}

    const std::string& File() const { return m_file; }
    const std::string& JsonPath() const { return m_jsonPath; }
    const std::string& Expected() const { return m_expected; }

private:
    std::string m_file;
    std::string m_jsonPath;
    std::string m_expected;
};

// A path or name that content or the command line asked for and that is refused or absent.
class ResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace engine
