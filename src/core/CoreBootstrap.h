#pragma once
// CoreBootstrap: the game's entry into its own code, on the first object of the first scene.
//
// On creation it starts, in this order: the core services (save data with use statistics, the
// application-event broadcaster, device settings, notifications, core UI, network settings)
// and hands them to the facade; then audio (an AudioManager initialised with the scene's
// AudioInterface) and hands it to the facade; then it activates the designer's listed scene
// objects one after another, so every manager comes alive with the facade ready. It persists
// across scene loads; a second bootstrap (the scene loaded again) activates its own scene's
// objects and destroys itself.
//
// Save points: application pause, focus loss and quit write the save data to disk. Focus loss
// and pause also silence everything at once (mute and the none snapshot); coming back restores
// the snapshot of the stored switches.
#include <memory>
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace VNCore {

class AudioDesign;
class GameAudio;
class SaveDataManager;
class UseStatsManager;
class ApplicationEventBroadcaster;
class DeviceSettingsManager;
class LocalPushNotification;
class CoreUI;
class NetworkSettingsManager;

class CoreBootstrap : public engine::Component {
public:
    CoreBootstrap();
    ~CoreBootstrap() override;

    void Awake() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

    // For tools that need the core services and nothing else: no listed object is activated.
    void ClearSceneExecutionOrder() { m_sceneExecutionOrder.clear(); }
    ApplicationEventBroadcaster* Events() const { return m_events.get(); }
    static void Reflect(engine::Reflector<CoreBootstrap>& r);

    // Makes the game's audio from the scene's designer data (null when the scene names none).
    // The audio folder sets it when it registers its types; without one the run is silent.
    using AudioStarter = std::unique_ptr<GameAudio> (*)(AudioDesign* design);
    static void SetAudioStarter(AudioStarter starter);

private:
    void InitialiseCore();
    void InitialiseAudio();
    void ActivateSceneObjects();
    void Silence();
    void Restore();
    void SaveToDisk();

    engine::Ref<AudioDesign> m_audioInterface;
    std::vector<engine::Ref<engine::GameObject>> m_sceneExecutionOrder;

    std::unique_ptr<SaveDataManager> m_saveData;
    std::unique_ptr<UseStatsManager> m_useStats;
    std::unique_ptr<ApplicationEventBroadcaster> m_events;
    std::unique_ptr<DeviceSettingsManager> m_deviceSettings;
    std::unique_ptr<LocalPushNotification> m_notifications;
    std::unique_ptr<CoreUI> m_coreUI;
    std::unique_ptr<NetworkSettingsManager> m_network;
    std::unique_ptr<GameAudio> m_audioManager;
    bool m_owner = false;
    bool m_paused = false;
    bool m_unfocused = false;
};

}  // namespace VNCore
