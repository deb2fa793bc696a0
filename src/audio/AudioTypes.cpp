/*
 * Ties component classes from three namespaces to string names in the global component registry.
 * AudioManager, PlayerMoments and SimpleHaptics have no entry because they are plain classes, not
 * components.
 */
#include "audio/AudioTypes.h"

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

// The names leave out the namespace, so two classes with the same short name would ask for the
// same key. Each type's header must be included above, since Register takes the complete class.
void RegisterAudioTypes() {
    auto& registry = engine::ComponentRegistry::Global();
    registry.Register<VNCore::CoreBootstrap>("CoreBootstrap");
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
