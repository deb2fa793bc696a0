#pragma once
// Tessary: the facade through which game code reaches the core services: save data and the
// other services through Core(), the audio manager through Audio().
//
// One facade per run: Instance() creates it on first access (a new engine run starts a fresh
// one). The bootstrap fills in both access objects during start-up; before that Core() and
// Audio() are null, and Varnel's forwarders answer with the defaults.
//
// Stored values are addressed by a bucket key and an optional sub-key; the item key is the two
// joined. A getter looks in the item's bucket first, then in the engine's key-value store
// (where values stored before buckets existed live), then answers the default. Setters only
// mark the bucket changed; SaveBucketData and the core's save points write it to disk.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace VNAudio {
class AudioManager;
struct AudioClipReference;
struct AudioSoundList;
}  // namespace VNAudio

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
        explicit AudioAccess(VNAudio::AudioManager* manager) : m_audioManager(manager) {}
        void PlaySFX(const VNAudio::AudioClipReference& clipRef, uint64_t delay = 0, bool force = false, bool looping = false,
                     Callback callback = {}, int channel = 2, float pitch = 1.0f);
        void PlayMusic(const VNAudio::AudioClipReference& clipRef, uint64_t delay = 0, bool force = false, bool looping = false,
                       Callback callback = {}, int channel = 1, float pitch = 1.0f);
        void PlayOneShotSFX(const VNAudio::AudioClipReference& clip, float volume = 1.0f, int channel = 2, float pitch = 1.0f);
        // The sound list (the AudioSoundList property), null without one.
        const VNAudio::AudioSoundList* SoundList() const;
        bool SFXEnabled() const;
        void SetSFXEnabled(bool enabled);
        bool MusicEnabled() const;
        void SetMusicEnabled(bool enabled);
        VNAudio::AudioManager* Manager() const { return m_audioManager; }

    private:
        VNAudio::AudioManager* m_audioManager;
    };

    class CoreAccess {
    public:
        CoreAccess(SaveDataManager* saveData, UseStatsManager* useStats, DeviceSettingsManager* deviceSettings,
                   LocalPushNotification* notifications, CoreUI* coreUI, NetworkSettingsManager* network)
            : m_saveDataManager(saveData), m_useStatsManager(useStats), m_deviceSettingsManager(deviceSettings),
              m_localPushNotification(notifications), m_coreUI(coreUI), m_networkSettingsManager(network) {}

        int GetInt(const std::string& bucketKey, int defaultValue = 0, const std::string& subKey = "");
        int64_t GetLong(const std::string& bucketKey, int64_t defaultValue = 0, const std::string& subKey = "");
        float GetFloat(const std::string& bucketKey, float defaultValue = 0.0f, const std::string& subKey = "");
        std::string GetString(const std::string& bucketKey, const std::string& defaultValue = "", const std::string& subKey = "");
        bool GetBool(const std::string& bucketKey, bool defaultValue = false, const std::string& subKey = "");
        std::vector<std::string> GetList(const std::string& bucketKey, const std::vector<std::string>& defaultValue = {},
                                         const std::string& subKey = "");
        std::map<std::string, std::string> GetDictionary(const std::string& bucketKey,
                                                         const std::map<std::string, std::string>& defaultValue = {},
                                                         const std::string& subKey = "");

        void SetInt(const std::string& bucketKey, int value, const std::string& subKey = "");
        void SetLong(const std::string& bucketKey, int64_t value, const std::string& subKey = "");
        void SetFloat(const std::string& bucketKey, float value, const std::string& subKey = "");
        void SetString(const std::string& bucketKey, const std::string& value, const std::string& subKey = "");
        void SetBool(const std::string& bucketKey, bool value, const std::string& subKey = "");
        void SetList(const std::string& bucketKey, const std::vector<std::string>& value, const std::string& subKey = "");
        void SetDictionary(const std::string& bucketKey, const std::map<std::string, std::string>& value,
                           const std::string& subKey = "");
        void DeleteKey(const std::string& bucketKey, const std::string& subKey = "");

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

    void InitialiseAudioTessary(VNAudio::AudioManager* audioManager);
    void InitialiseCoreTessary(SaveDataManager* saveData, UseStatsManager* useStats, DeviceSettingsManager* deviceSettings,
                               LocalPushNotification* notifications, CoreUI* coreUI, NetworkSettingsManager* network);
    // Drops both access objects: the services they point at are going away (end of a run).
    void Clear();

private:
    std::unique_ptr<AudioAccess> m_audioAccess;
    std::unique_ptr<CoreAccess> m_coreAccess;
};

// Static shorthands for the facade; each forwards unchanged. Before start-up the getters give
// their defaults and the rest does nothing.
class Varnel {
public:
    using Callback = Tessary::Callback;
    static void PlaySFX(const VNAudio::AudioClipReference& clipRef, uint64_t delay = 0, bool force = false, bool looping = false,
                        Callback callback = {}, int channel = 2, float pitch = 1.0f);
    static void PlayMusic(const VNAudio::AudioClipReference& clipRef, uint64_t delay = 0, bool force = false,
                          bool looping = false, Callback callback = {}, int channel = 1, float pitch = 1.0f);
    static void PlayOneShotSFX(const VNAudio::AudioClipReference& clip, float volume = 1.0f, int channel = 2, float pitch = 1.0f);
    static void ShowPopUpInfo(const Callback& closedCallback, const std::string& overrideBodyText = "");
    static bool Save();
    static int GetInt(const std::string& key, int defaultValue = 0, const std::string& subKey = "");
    static void SetInt(const std::string& key, int value, const std::string& subKey = "");
    static float GetFloat(const std::string& key, float defaultValue = 0.0f, const std::string& subKey = "");
    static void SetFloat(const std::string& key, float value, const std::string& subKey = "");
    static bool GetBool(const std::string& key, bool defaultValue = false, const std::string& subKey = "");
    static void SetBool(const std::string& key, bool value, const std::string& subKey = "");
    static int64_t GetLong(const std::string& key, int64_t defaultValue = 0, const std::string& subKey = "");
    static void SetLong(const std::string& key, int64_t value, const std::string& subKey = "");
    static std::string GetString(const std::string& key, const std::string& defaultValue = "", const std::string& subKey = "");
    static void SetString(const std::string& key, const std::string& value, const std::string& subKey = "");
    static std::vector<std::string> GetList(const std::string& key, const std::vector<std::string>& defaultValue = {},
                                            const std::string& subKey = "");
    static void SetList(const std::string& key, const std::vector<std::string>& value, const std::string& subKey = "");
    static std::map<std::string, std::string> GetDictionary(const std::string& key,
                                                            const std::map<std::string, std::string>& defaultValue = {},
                                                            const std::string& subKey = "");
    static void SetDictionary(const std::string& key, const std::map<std::string, std::string>& value,
                              const std::string& subKey = "");
};

}  // namespace VNCore
