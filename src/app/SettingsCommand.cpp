/*
 * Applies the requested switches to the stored settings and reports the resulting state of all
 * five. It boots the game scene with its execution order cleared, writes the changes, saves, and
 * only then prints, so a failed save throws before any line appears.
 */
#include "app/SettingsCommand.h"

#include <CLI/CLI.hpp>
#include <stdexcept>

#include "audio/SoundToggleWidget.h"
#include "core/CoreBootstrap.h"
#include "core/Tessary.h"
#include "platform/object/GameObject.h"

namespace lanerush {

CLI::App* AddSettingsCommand(CLI::App& app, CommonOptions& common, SettingsOptions& options) {
    CLI::App* command = app.add_subcommand(
        "settings", "Show or change the music, sound, vibration, battery-saver and reduce-motion switches");
    // Matching is exact, so "On" is rejected. An option that is not given keeps its empty string,
    // which RunSettings reads as no change.
    const auto onOff = CLI::IsMember({"on", "off"});
    command->add_option("--music", options.music, "Music on or off")->check(onOff);
    command->add_option("--sound", options.sound, "Sound effects on or off")->check(onOff);
    command->add_option("--vibration", options.vibration, "Vibration on or off")->check(onOff);
    command->add_option("--battery-saver", options.batterySaver, "Battery saver (30 frames a second) on or off")
        ->check(onOff);
    command
        ->add_option("--reduce-motion", options.reduceMotion,
                     "Reduce motion (no confetti, camera swing or bobbing) on or off")
        ->check(onOff);
    // --content and --data-dir come with the other commands' common options, added by the caller.
    (void)common;
    return command;
}

int RunSettings(const CommonOptions& common, const SettingsOptions& options, std::ostream& out) {
    // Only the core services and audio start (silently): no manager comes alive, so no level
    // is built and no progress is touched.
    auto coreOnly = [](const std::vector<engine::GameObject*>& roots) {
        // This hook is handed to BootGame because the order has to be cleared during the boot,
        // before the managers would start from it.
        for (engine::GameObject* root : roots)
            if (auto* bootstrap = root->GetComponent<VNCore::CoreBootstrap>()) bootstrap->ClearSceneExecutionOrder();
    };
    auto game = BootGame(common, true, {}, coreOnly);
    if (!VNCore::Tessary::Instance().Audio()) throw std::runtime_error("the game scene starts no audio");
    using VNGameplay::Setting;
    struct Switch {
        const char* name;
        const std::string& requested;
        Setting setting;
    };
    // The table drives both loops, so its order is the order of the printed lines. `requested`
    // refers to the strings in `options` and copies nothing.
    const Switch switches[] = {{"music", options.music, Setting::MUSIC},
                               {"sound", options.sound, Setting::SOUND},
                               {"vibration", options.vibration, Setting::VIBRATION},
                               {"battery-saver", options.batterySaver, Setting::BATTERY_SAVER},
                               {"reduce-motion", options.reduceMotion, Setting::REDUCE_MOTION}};
    // With only "--music off", MUSIC is set to false and the other four are skipped, yet all five
    // are printed below.
    for (const Switch& s : switches)
        if (!s.requested.empty()) VNGameplay::SetSetting(s.setting, s.requested == "on");
    if (!VNCore::Varnel::Save()) throw std::runtime_error("the settings could not be saved");
    for (const Switch& s : switches)
        out << s.name << ": " << (VNGameplay::GetSetting(s.setting) ? "on" : "off") << '\n';
    return 0;
}

}  // namespace lanerush
