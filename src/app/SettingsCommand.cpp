#include "app/SettingsCommand.h"

#include <CLI/CLI.hpp>
#include <stdexcept>

#include "audio/SoundToggleWidget.h"
#include "core/CoreBootstrap.h"
#include "core/Tessary.h"
#include "platform/object/GameObject.h"

namespace lanerush {

CLI::App* AddSettingsCommand(CLI::App& app, CommonOptions& common, SettingsOptions& options) {
    CLI::App* command = app.add_subcommand("settings", "Show or change the music, sound and vibration switches");
    const auto onOff = CLI::IsMember({"on", "off"});
    command->add_option("--music", options.music, "Music on or off")->check(onOff);
    command->add_option("--sound", options.sound, "Sound effects on or off")->check(onOff);
    command->add_option("--vibration", options.vibration, "Vibration on or off")->check(onOff);
    // --content and --data-dir come with the other commands' common options, added by the caller.
    (void)common;
    return command;
}

int RunSettings(const CommonOptions& common, const SettingsOptions& options, std::ostream& out) {
    // Only the core services and audio start (silently): no manager comes alive, so no level
    // is built and no progress is touched.
    auto coreOnly = [](const std::vector<engine::GameObject*>& roots) {
        for (engine::GameObject* root : roots)
            if (auto* bootstrap = root->GetComponent<VNCore::CoreBootstrap>()) bootstrap->ClearSceneExecutionOrder();
    };
    auto game = BootGame(common, true, {}, coreOnly);
    if (!VNCore::Tessary::Instance().Audio()) throw std::runtime_error("the game scene starts no audio");
    using VNGameplay::Setting;
    const std::pair<const std::string*, Setting> requested[] = {
        {&options.music, Setting::MUSIC}, {&options.sound, Setting::SOUND}, {&options.vibration, Setting::VIBRATION}};
    for (const auto& [value, setting] : requested)
        if (!value->empty()) VNGameplay::SetSetting(setting, *value == "on");
    if (!VNCore::Varnel::Save()) throw std::runtime_error("the settings could not be saved");
    const std::pair<const char*, Setting> shown[] = {
        {"music", Setting::MUSIC}, {"sound", Setting::SOUND}, {"vibration", Setting::VIBRATION}};
    for (const auto& [name, setting] : shown)
        out << name << ": " << (VNGameplay::GetSetting(setting) ? "on" : "off") << '\n';
    return 0;
}

}  // namespace lanerush
