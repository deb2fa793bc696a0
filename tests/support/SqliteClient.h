#pragma once
// Reads the store file the way other tools would: through the sqlite3 command-line client.
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>

namespace testsupport {

// `column` of the kv row of `key` ("value", or "typeof(value) || ':' || value"); empty when absent.
inline std::string StoredWithSqlite3(const std::filesystem::path& file, const std::string& key,
                                     const std::string& column = "value") {
    std::string command = "sqlite3 '" + file.string() + "' \"SELECT " + column + " FROM kv WHERE key = '" + key + "'\"";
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

// Every row of the store: key → "kind|type|value" (kind 1 int, 2 float, 3 text; the type as
// SQLite's typeof names it), as the client prints them.
inline std::map<std::string, std::string> AllRowsWithSqlite3(const std::filesystem::path& file) {
    const std::string command =
        "sqlite3 '" + file.string() + "' \"SELECT key, kind, typeof(value), value FROM kv ORDER BY key\"";
    std::map<std::string, std::string> rows;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return rows;
    std::string out;
    std::array<char, 1024> buffer;
    for (size_t n; (n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0;) out.append(buffer.data(), n);
    if (pclose(pipe) != 0) rows["<sqlite3 failed>"] = command;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        const size_t bar = line.find('|');
        rows[line.substr(0, bar)] = bar == std::string::npos ? "" : line.substr(bar + 1);
    }
    return rows;
}

}  // namespace testsupport
