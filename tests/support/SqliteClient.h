#pragma once
// Reads the store file the way other tools would: through the sqlite3 command-line client.
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

namespace testsupport {

// `column` of the kv row of `key` ("value", or "typeof(value) || ':' || value"); empty when absent.
inline std::string StoredWithSqlite3(const std::filesystem::path& file, const std::string& key,
                                     const std::string& column = "value") {
    std::string command =
        "sqlite3 '" + file.string() + "' \"SELECT " + column + " FROM kv WHERE key = '" + key + "'\"";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    std::string out;
    std::array<char, 256> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
    pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace testsupport
