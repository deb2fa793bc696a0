#pragma once
// Runs the real program as a player or a script would, and collects what it says.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/GameFixture.h"

namespace testsupport {

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// `dataDir` empty: a fresh data directory of its own, removed afterwards. Without
// `addDataDir` the arguments name their own (or none).
inline CliResult RunLanerush(const std::string& arguments, const std::filesystem::path& dataDir = {},
                             bool addDataDir = true) {
    auto scratch = MakeTempDir("lanerush-cli");
    std::filesystem::path data = dataDir.empty() ? scratch / "data" : dataDir;
    std::string errFile = (scratch / "stderr").string();
    std::string command = std::string(LANERUSH_BINARY) + " " + arguments +
                          (addDataDir ? " --data-dir " + data.string() : std::string()) + " 2>" + errFile;
    CliResult r;
    FILE* pipe = popen(command.c_str(), "r");
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) r.out.append(buffer.data(), n);
    int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    r.err.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove_all(scratch);
    return r;
}

// The JSON object of each line the program printed (sim --json, track --json).
inline std::vector<nlohmann::json> JsonLines(const CliResult& r) {
    std::vector<nlohmann::json> objects;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);) objects.push_back(nlohmann::json::parse(line));
    return objects;
}

}  // namespace testsupport
