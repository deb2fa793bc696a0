/*
 * Registers the component types under their names and connects the bootstrap to the audio manager.
 * The bootstrap receives a starter function, which builds a manager and initialises it with the
 * scene's design object.
 */
#include "audio/AudioTypes.h"

#include <memory>

#include "audio/AudioChannel.h"
#include "audio/AudioInterface.h"
#include "audio/RaceHaptics.h"
#include "audio/RaceSoundCues.h"
#include "audio/SettingsPanel.h"
#include "audio/SimpleHaptics.h"
#include "audio/SoundToggleWidget.h"
#include "core/CoreBootstrap.h"
#include "core/RoutineRunner.h"
#include "platform/content/ComponentRegistry.h"

namespace VNAudio {

namespace {
// The game's audio for the bootstrap: a manager with the scene's designer data as its delegate.
std::unique_ptr<VNCore::GameAudio> StartAudio(VNCore::AudioDesign* design) {
    auto manager = std::make_unique<AudioManager>();
    // The cast gives null when the design is null or is not an AudioInterface, and Initialise
    // accepts that. The manager keeps the pointer without owning it, so the design object must
    // stay alive while the manager uses it.
    manager->Initialise(dynamic_cast<AudioInterface*>(design));
    return manager;
}
}  // namespace

void RegisterAudioTypes() {
    auto& registry = engine::ComponentRegistry::Global();
    registry.Register<VNCore::CoreBootstrap>("CoreBootstrap");
    // StartAudio is local to this namespace block, so this pointer is the way the bootstrap
    // reaches it.
    VNCore::CoreBootstrap::SetAudioStarter(&StartAudio);
    registry.Register<VNCore::RoutineRunner>("RoutineRunner");
    registry.Register<AudioInterface>("AudioInterface");
    registry.Register<AudioChannel>("AudioChannel");
    registry.Register<AudioAutoButton>("AudioAutoButton");
    registry.Register<RaceSoundCues>("RaceSoundCues");
    registry.Register<RaceHaptics>("RaceHaptics");
    registry.Register<VNGameplay::SoundToggleWidget>("SoundToggleWidget");
    registry.Register<VNGameplay::SettingsToggle>("SettingsToggle");
    registry.Register<VNGameplay::SettingsPanel>("SettingsPanel");
    registry.Register<VNGameplay::SettingsPanelOpener>("SettingsPanelOpener");
    registry.Register<VNGameplay::AutoHaptic>("AutoHaptic");
    registry.Register<VNGameplay::Analytics>("Analytics");
}

}  // namespace VNAudio
