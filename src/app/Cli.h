#pragma once
#include <optional>
#include <string>
#include <vector>

#include "race/ShareCode.h"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace lanerush {
// Parses the command line and runs the chosen subcommand; returns the process exit code.
int RunCli(int argc, char** argv);

// The options sim and play share: `--daily YYYY-MM-DD` (checked as a date) and `--code CODE`
// (read by the caller, which decodes it).
CLI::Option* AddDailyOption(CLI::App& command, std::string& date);
CLI::Option* AddCodeOption(CLI::App& command, std::string& code);

// The two options are part of the command line: a bad tap file or code is a usage error, told
// on stderr with the option's name; these give nullopt then.
std::optional<std::vector<int>> ReadTapsOption(const std::string& path);
std::optional<SharedRace> DecodeCodeOption(const std::string& code);
}  // namespace lanerush
