#pragma once
#include <string>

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
}  // namespace lanerush
