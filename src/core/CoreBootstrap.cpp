#include "core/CoreBootstrap.h"

#include <spdlog/spdlog.h>

#include "core/CoreServices.h"
#include "core/GameAudio.h"
#include "core/SaveDataManager.h"
#include "core/Tessary.h"
#include "platform/audio/AudioSystem.h"
#include "platform/loop/Engine.h"
#include "platform/object/GameObject.h"
#include "platform/object/World.h"

namespace VNCore {

namespace {
// The live bootstrap of the current run.
engine::Ref<CoreBootstrap>& Live(uint64_t epoch) {
    static engine::Ref<CoreBootstrap> s_live;
    static uint64_t s_epoch = 0;
    if (epoch != s_epoch) {
        s_live.Reset();
        s_epoch = epoch;
    }
    return s_live;
}

CoreBootstrap::AudioStarter& Starter() {
    static CoreBootstrap::AudioStarter s_starter = nullptr;
    return s_starter;
}
}  // namespace

void CoreBootstrap::SetAudioStarter(AudioStarter starter) {
    Starter() = starter;
}

CoreBootstrap::CoreBootstrap() = default;
CoreBootstrap::~CoreBootstrap() = default;

void CoreBootstrap::Reflect(engine::Reflector<CoreBootstrap>& r) {
    r.Field("m_audioInterface", &CoreBootstrap::m_audioInterface)
        .Field("m_sceneExecutionOrder", &CoreBootstrap::m_sceneExecutionOrder);
}

void CoreBootstrap::Awake() {
    engine::World& world = GetWorld();
    engine::Ref<CoreBootstrap>& live = Live(world.GetEngine().Epoch());
    if (live && live.Get() != this) {
        // The scene came again (a reload): the services run already, but this scene's own
        // objects still wait for their activation, or the reloaded scene would stay asleep.
        ActivateSceneObjects();
        world.Destroy(GetGameObject());
        return;
    }
    live = this;
    m_owner = true;
    world.DontDestroyOnLoad(GetGameObject());

    InitialiseCore();
    InitialiseAudio();
    ActivateSceneObjects();
}

void CoreBootstrap::ActivateSceneObjects() {
    for (const engine::Ref<engine::GameObject>& object : m_sceneExecutionOrder)
        if (engine::GameObject* o = object.Get()) o->SetActive(true);
}

void CoreBootstrap::InitialiseCore() {
    // The debugger's part is the engine's log, which is already up.
    m_saveData = std::make_unique<SaveDataManager>(GetEngine().GetStore());
    m_useStats = std::make_unique<UseStatsManager>(m_saveData.get());
    m_events = std::make_unique<ApplicationEventBroadcaster>();
    m_deviceSettings = std::make_unique<DeviceSettingsManager>();
    m_notifications = std::make_unique<LocalPushNotification>();
    m_coreUI = std::make_unique<CoreUI>();
    m_network = std::make_unique<NetworkSettingsManager>();
    Tessary::Instance().InitialiseCoreTessary(m_saveData.get(), m_useStats.get(), m_deviceSettings.get(),
                                              m_notifications.get(), m_coreUI.get(), m_network.get());
    m_useStats->NoteLaunch();
}

void CoreBootstrap::InitialiseAudio() {
    if (AudioStarter start = Starter())
        m_audioManager = start(m_audioInterface.Get());
    else
        spdlog::error("no audio starter: the audio types are not registered, so the run is silent");
    Tessary::Instance().InitialiseAudioTessary(m_audioManager.get());
}

void CoreBootstrap::SaveToDisk() {
    if (m_saveData && !m_saveData->SaveToDisk())
        spdlog::warn("save data: could not be written; it is kept for the next try");
}

void CoreBootstrap::Silence() {
    if (!m_owner) return;
    GetEngine().GetAudio().SetMuted(true);
    if (m_audioManager) m_audioManager->MuteForAds();
}

void CoreBootstrap::Restore() {
    // Minimising sends both a pause and a focus loss, back in either order: sound returns only
    // once the application is neither paused nor out of focus.
    if (!m_owner || m_paused || m_unfocused) return;
    GetEngine().GetAudio().SetMuted(false);
    if (m_audioManager) m_audioManager->UpdateChannels();
}

void CoreBootstrap::OnApplicationPause(bool paused) {
    if (!m_owner) return;
    if (m_events) m_events->RaisePause(paused);
    m_paused = paused;
    if (paused) {
        Silence();
        if (m_useStats) m_useStats->NotePause();
        SaveToDisk();
    } else {
        Restore();
    }
}

void CoreBootstrap::OnApplicationFocus(bool focused) {
    if (!m_owner) return;
    if (m_events) m_events->RaiseFocus(focused);
    m_unfocused = !focused;
    if (!focused) {
        Silence();
        SaveToDisk();
    } else {
        Restore();
    }
}

void CoreBootstrap::OnApplicationQuit() {
    if (!m_owner) return;
    if (m_events) m_events->RaiseQuit();
    SaveToDisk();
}

void CoreBootstrap::OnDestroy() {
    if (!m_owner) return;
    // Whatever the run did last is kept even when it ends without a quit.
    SaveToDisk();
    Tessary::Instance().Clear();
    m_owner = false;
}

}  // namespace VNCore
