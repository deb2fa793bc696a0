#pragma once
// `lanerush settings`: the player's music, sound and vibration switches from the command line,
// changed and read through the same core facade the settings panel uses.
#include <optional>
#include <ostream>
#include <string>

#include "app/Boot.h"

namespace CLI {
class App;
}

namespace lanerush {

struct SettingsOptions {
    std::string music, sound, vibration;  // "on", "off" or empty (leave as it is)
};

// Adds the subcommand with its options (and --data-dir / --content into `common`).
CLI::App* AddSettingsCommand(CLI::App& app, CommonOptions& common, SettingsOptions& options);
// Changes the given switches, saves, and prints all three as "name: on|off" lines.
int RunSettings(const CommonOptions& common, const SettingsOptions& options, std::ostream& out);

}  // namespace lanerush
