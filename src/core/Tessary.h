#pragma once
// Tessary: the facade through which game code reaches the core services: save data and the
// other services through Core(), the audio manager through Audio().
//
// One facade per run: Instance() creates it on first access (a new engine run starts a fresh
// one). The bootstrap fills in both access objects during start-up; before that Core() and
// Audio() are null, and Varnel's forwarders answer with the defaults.
//
// Stored values: every value the game keeps goes through here (through Varnel in game code),
// under a key from core/StoredKeys.h. A value is addressed by a bucket key and an optional
// sub-key; the item key is the two joined. The key decides where the value lives (see
// SaveDataManager): the player's progress in a row of its own in the engine's key-value store,
// the rest in save buckets. For a bucket, a getter looks in the item's bucket first, then in the
// key-value store (where values stored before buckets existed live), then answers the default.
// Nothing reaches the disk until a save point (Varnel::Save, and the core's own at pause, focus
// loss and quit), which writes every change since the last one in one transaction.
//
// Before start-up the buckets answer their defaults and drop writes, while the rows of their
// own read and write as they always have (written through, then: nothing holds them yet).
// Lists and dictionaries live in buckets only.
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/GameAudio.h"

namespace VNCore {

class SaveDataManager;
class UseStatsManager;
class DeviceSettingsManager;
class LocalPushNotification;
class CoreUI;
class NetworkSettingsManager;

class Tessary {
public:
    using Callback = std::function<void()>;

    class AudioAccess {
    public:
        explicit AudioAccess(GameAudio* audio) : m_audio(audio) {}
        void PlaySFX(const VNAudio::AudioClipReference& clipRef, uint64_t delay = 0, bool force = false,
                     bool looping = false, Callback callback = {}, int channel = 2, float pitch = 1.0f);
        void PlayMusic(const VNAudio::AudioClipReference& clipRef, uint64_t delay = 0, bool force = false,
                       bool looping = false, Callback callback = {}, int channel = 1, float pitch = 1.0f);
        void PlayOneShotSFX(const VNAudio::AudioClipReference& clip, float volume = 1.0f, int channel = 2,
                            float pitch = 1.0f);
        // The sound list (the AudioSoundList property), null without one.
        const VNAudio::AudioSoundList* SoundList() const;
        bool SFXEnabled() const;
        void SetSFXEnabled(bool enabled);
        bool MusicEnabled() const;
        void SetMusicEnabled(bool enabled);
        VNAudio::AudioManager* Manager() const;

    private:
        GameAudio* m_audio;
    };

    class CoreAccess {
    public:
        CoreAccess(SaveDataManager* saveData, UseStatsManager* useStats, DeviceSettingsManager* deviceSettings,
                   LocalPushNotification* notifications, CoreUI* coreUI, NetworkSettingsManager* network)
            : m_saveDataManager(saveData),
              m_useStatsManager(useStats),
              m_deviceSettingsManager(deviceSettings),
              m_localPushNotification(notifications),
              m_coreUI(coreUI),
              m_networkSettingsManager(network) {}

        int GetInt(std::string_view bucketKey, int defaultValue = 0, std::string_view subKey = {});
        int64_t GetLong(std::string_view bucketKey, int64_t defaultValue = 0, std::string_view subKey = {});
        float GetFloat(std::string_view bucketKey, float defaultValue = 0.0f, std::string_view subKey = {});
        std::string GetString(std::string_view bucketKey, const std::string& defaultValue = "",
                              std::string_view subKey = {});
        bool GetBool(std::string_view bucketKey, bool defaultValue = false, std::string_view subKey = {});
        std::vector<std::string> GetList(std::string_view bucketKey, const std::vector<std::string>& defaultValue = {},
                                         std::string_view subKey = {});
        std::map<std::string, std::string> GetDictionary(std::string_view bucketKey,
                                                         const std::map<std::string, std::string>& defaultValue = {},
                                                         std::string_view subKey = {});

        void SetInt(std::string_view bucketKey, int value, std::string_view subKey = {});
        void SetLong(std::string_view bucketKey, int64_t value, std::string_view subKey = {});
        void SetFloat(std::string_view bucketKey, float value, std::string_view subKey = {});
        void SetString(std::string_view bucketKey, std::string_view value, std::string_view subKey = {});
        void SetBool(std::string_view bucketKey, bool value, std::string_view subKey = {});
        void SetList(std::string_view bucketKey, const std::vector<std::string>& value, std::string_view subKey = {});
        void SetDictionary(std::string_view bucketKey, const std::map<std::string, std::string>& value,
                           std::string_view subKey = {});
        void DeleteKey(std::string_view bucketKey, std::string_view subKey = {});

        // Writes all buckets to disk, then the engine's key-value store (which writes every
        // value through already). False when the disk refused; the changes stay for the next try.
        bool SaveBucketData();
        void ShowPopUpInfo(const Callback& closedCallback, const std::string& overrideBodyText = "");

        UseStatsManager* GetUseStats() const { return m_useStatsManager; }
        std::string DeviceGetLanguageCode() const;
        std::string DeviceGetRegion() const;
        void CreateLocalPushNotification(uint64_t delayMs, const std::string& title, const std::string& body,
                                         const std::string& cancelKey);
        bool CheckForConnectionToPlay() const;
        SaveDataManager* GetSaveDataManager() const { return m_saveDataManager; }

    private:
        SaveDataManager* m_saveDataManager;
        UseStatsManager* m_useStatsManager;
        DeviceSettingsManager* m_deviceSettingsManager;
        LocalPushNotification* m_localPushNotification;
        CoreUI* m_coreUI;
        NetworkSettingsManager* m_networkSettingsManager;
    };

    static Tessary& Instance();

    CoreAccess* Core() const { return m_coreAccess.get(); }
    AudioAccess* Audio() const { return m_audioAccess.get(); }

    void InitialiseAudioTessary(GameAudio* audio);
    void InitialiseCoreTessary(SaveDataManager* saveData, UseStatsManager* useStats,
                               DeviceSettingsManager* deviceSettings, LocalPushNotification* notifications,
                               CoreUI* coreUI, NetworkSettingsManager* network);
    // Drops both access objects: the services they point at are going away (end of a run).
    void Clear();

private:
    std::unique_ptr<AudioAccess> m_audioAccess;
    std::unique_ptr<CoreAccess> m_coreAccess;
};

// Static shorthands for the facade, the way game code reaches stored values; each forwards
// unchanged. Before start-up the buckets' getters give their defaults and the rest does nothing,
// but the rows of their own answer (see above). Save is the game's save point.
class Varnel {
public:
    using Callback = Tessary::Callback;
    static void PlaySFX(const VNAudio::AudioClipReference& clipRef, uint64_t delay = 0, bool force = false,
                        bool looping = false, Callback callback = {}, int channel = 2, float pitch = 1.0f);
    static void PlayMusic(const VNAudio::AudioClipReference& clipRef, uint64_t delay = 0, bool force = false,
                          bool looping = false, Callback callback = {}, int channel = 1, float pitch = 1.0f);
    static void PlayOneShotSFX(const VNAudio::AudioClipReference& clip, float volume = 1.0f, int channel = 2,
                               float pitch = 1.0f);
    static void ShowPopUpInfo(const Callback& closedCallback, const std::string& overrideBodyText = "");
    static bool Save();
    static int GetInt(std::string_view key, int defaultValue = 0, std::string_view subKey = {});
    static void SetInt(std::string_view key, int value, std::string_view subKey = {});
    static float GetFloat(std::string_view key, float defaultValue = 0.0f, std::string_view subKey = {});
    static void SetFloat(std::string_view key, float value, std::string_view subKey = {});
    static bool GetBool(std::string_view key, bool defaultValue = false, std::string_view subKey = {});
    static void SetBool(std::string_view key, bool value, std::string_view subKey = {});
    static int64_t GetLong(std::string_view key, int64_t defaultValue = 0, std::string_view subKey = {});
    static void SetLong(std::string_view key, int64_t value, std::string_view subKey = {});
    static std::string GetString(std::string_view key, const std::string& defaultValue = "",
                                 std::string_view subKey = {});
    static void SetString(std::string_view key, std::string_view value, std::string_view subKey = {});
    static std::vector<std::string> GetList(std::string_view key, const std::vector<std::string>& defaultValue = {},
                                            std::string_view subKey = {});
    static void SetList(std::string_view key, const std::vector<std::string>& value, std::string_view subKey = {});
    static std::map<std::string, std::string> GetDictionary(std::string_view key,
                                                            const std::map<std::string, std::string>& defaultValue = {},
                                                            std::string_view subKey = {});
    static void SetDictionary(std::string_view key, const std::map<std::string, std::string>& value,
                              std::string_view subKey = {});
};

}  // namespace VNCore
