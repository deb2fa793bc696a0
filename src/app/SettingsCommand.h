#pragma once
// `lanerush settings`: the player's switches (music, sound, vibration, the battery saver and
// reduce motion) from the command line, changed and read through the same functions the
// settings panel uses.
#include <optional>
#include <ostream>
#include <string>

#include "app/Boot.h"

namespace CLI {
class App;
}

namespace lanerush {

struct SettingsOptions {
    // "on", "off" or empty (leave as it is)
    std::string music, sound, vibration, batterySaver, reduceMotion;
};

// Adds the subcommand with its options (and --data-dir / --content into `common`).
CLI::App* AddSettingsCommand(CLI::App& app, CommonOptions& common, SettingsOptions& options);
// Changes the given switches, saves, and prints all of them as "name: on|off" lines.
int RunSettings(const CommonOptions& common, const SettingsOptions& options, std::ostream& out);

}  // namespace lanerush
