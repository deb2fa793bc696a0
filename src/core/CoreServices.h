#pragma once
// The core services besides save data that the facade hands out. This game uses none of them
// beyond what is written here; each is the smallest honest form of its service.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace VNCore {

class SaveDataManager;

// Counts launches and pauses in the save data (StoredKeys::USE_STATS_LAUNCHES, USE_STATS_PAUSES).
class UseStatsManager {
public:
    explicit UseStatsManager(SaveDataManager* saveData) : m_saveData(saveData) {}
    void NoteLaunch();
    void NotePause();
    int64_t Launches() const;
    int64_t Pauses() const;

private:
    int64_t Read(std::string_view key) const;
    void CountOne(std::string_view key);
    SaveDataManager* m_saveData;
};

// Lists of listeners for the application's own events, raised by the bootstrap.
class ApplicationEventBroadcaster {
public:
    std::vector<std::function<void(bool)>> OnPause;
    std::vector<std::function<void(bool)>> OnFocus;
    std::vector<std::function<void()>> OnQuit;
    void RaisePause(bool paused);
    void RaiseFocus(bool focused);
    void RaiseQuit();
};

class DeviceSettingsManager {
public:
    // From the environment's locale (LANG), "en" / "" when unset.
    std::string GetLanguageCode() const;
    std::string GetRegion() const;
};

// This build has no notification service: a request is logged and dropped.
class LocalPushNotification {
public:
    void Create(uint64_t delayMs, const std::string& title, const std::string& body, const std::string& cancelKey);
};

// This build has no pop-up window: the text goes to the log and the closed callback runs at
// once, so a caller waiting for it goes on.
class CoreUI {
public:
    void ShowPopUpInfo(const std::function<void()>& closedCallback, const std::string& overrideBodyText);
};

// The game plays offline: a connection is never needed.
class NetworkSettingsManager {
public:
    bool CheckForConnectionToPlay() const { return true; }
};

}  // namespace VNCore
