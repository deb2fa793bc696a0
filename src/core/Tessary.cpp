/*
 * Gives the game one static front, Varnel, for sound, stored values and device services. A call
 * takes the current Tessary's audio or core access, which forwards to the service behind it or
 * falls back to a harmless answer when there is none. Stored values split by key: those with rows
 * of their own go straight to the engine's store and work before the core starts, while the rest
 * need the save data manager. Reads of single values that find no bucket item try a store row of
 * the same name. Bucket writes made before InitialiseCoreTessary are dropped.
 */
#include "core/Tessary.h"

#include <cmath>
#include <limits>

#include "core/CoreServices.h"
#include "core/GameAudio.h"
#include "core/SaveDataManager.h"
#include "core/StoredValueExtension.h"
#include "platform/loop/Engine.h"
#include "platform/store/KeyValueStore.h"

namespace VNCore {

using VNGameplay::StoredValueExtension;

namespace {

// Whole decimal text only: "12", "-3"; anything else is no number.
bool ParseLong(const std::string& text, int64_t& out) {
    if (text.empty()) return false;
    try {
        size_t used = 0;
        // stoll stops at the first character after the digits and reports how many it used: for
        // "12x" that is 2 of 3, so the text is refused.
        long long v = std::stoll(text, &used, 10);
        if (used != text.size()) return false;
        out = v;
        return true;
    } catch (const std::exception&) {
        // stoll throws when there are no digits or the number doesn't fit; `out` is then left
        // untouched.
        return false;
    }
}

// Holds a 64-bit number at the int limits instead of letting it wrap: 3000000000 becomes
// 2147483647.
int ClampToInt(int64_t v) {
    return static_cast<int>(std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Null both for a missing value and for one of another type, so the getters can try one type after
// another. The pointer leads into the stored value itself; it is not a copy.
template <class T>
const T* As(const engine::SaveValue* v) {
    return v ? std::get_if<T>(v) : nullptr;
}

}  // namespace

// ---- facade --------------------------------------------------------------------------------

Tessary& Tessary::Instance() {
    static std::unique_ptr<Tessary> s_instance;
    static uint64_t s_epoch = 0;
    uint64_t epoch = engine::Engine::HasCurrent() ? engine::Engine::Current().Epoch() : 0;
    // A new engine epoch replaces the whole facade, and the old one is destroyed with its
    // accesses. The services must then be registered again, and a reference kept from an earlier
    // run is no longer valid. Without an engine the epoch counts as 0.
    if (!s_instance || epoch != s_epoch) {
        s_instance = std::make_unique<Tessary>();
        s_epoch = epoch;
    }
    return *s_instance;
}

// Calling it again destroys the earlier access and puts a new one in its place.
void Tessary::InitialiseAudioTessary(GameAudio* audio) {
    m_audioAccess = std::make_unique<AudioAccess>(audio);
}

// Bucket values can be stored from this call on, provided saveData is not null. The access tests
// each service it uses before calling it, so a null one turns off only its own features.
void Tessary::InitialiseCoreTessary(SaveDataManager* saveData, UseStatsManager* useStats,
                                    DeviceSettingsManager* deviceSettings, LocalPushNotification* notifications,
                                    CoreUI* coreUI, NetworkSettingsManager* network) {
    m_coreAccess = std::make_unique<CoreAccess>(saveData, useStats, deviceSettings, notifications, coreUI, network);
}

// Drops the accesses, not the services behind them. Stored values with rows of their own can still
// be reached through Varnel afterwards.
void Tessary::Clear() {
    m_audioAccess.reset();
    m_coreAccess.reset();
}

// ---- audio ---------------------------------------------------------------------------------

VNAudio::AudioManager* Tessary::AudioAccess::Manager() const {
    return m_audio ? m_audio->Manager() : nullptr;
}

// Makes the same call as PlayMusic: only the arguments, such as the clip and the channel, tell the
// two apart. Without audio the callback is dropped and never runs.
void Tessary::AudioAccess::PlaySFX(const VNAudio::AudioClipReference& clipRef, uint64_t delay, bool force, bool looping,
                                   Callback callback, int channel, float pitch) {
    if (m_audio) m_audio->Play(clipRef, channel, delay, force, looping, std::move(callback), pitch);
}

void Tessary::AudioAccess::PlayMusic(const VNAudio::AudioClipReference& clipRef, uint64_t delay, bool force,
                                     bool looping, Callback callback, int channel, float pitch) {
    // Play takes the channel second, while this method takes it next to last, so the order changes
    // here on purpose.
    if (m_audio) m_audio->Play(clipRef, channel, delay, force, looping, std::move(callback), pitch);
}

void Tessary::AudioAccess::PlayOneShotSFX(const VNAudio::AudioClipReference& clip, float volume, int channel,
                                          float pitch) {
    if (m_audio) m_audio->PlayOneShot(clip, channel, volume, pitch);
}

const VNAudio::AudioSoundList* Tessary::AudioAccess::SoundList() const {
    return m_audio ? m_audio->SoundList() : nullptr;
}

// False when there is no audio, whatever the player's stored switch says.
bool Tessary::AudioAccess::SFXEnabled() const {
    return m_audio && m_audio->SFXEnabled();
}
void Tessary::AudioAccess::SetSFXEnabled(bool enabled) {
    if (m_audio) m_audio->SetSFXEnabled(enabled);
}
bool Tessary::AudioAccess::MusicEnabled() const {
    return m_audio && m_audio->MusicEnabled();
}
void Tessary::AudioAccess::SetMusicEnabled(bool enabled) {
    if (m_audio) m_audio->SetMusicEnabled(enabled);
}

// ---- stored values -------------------------------------------------------------------------

namespace {

// Only the bucket key is asked about, never the sub-key, so all sub-keys of one key are kept in
// the same kind of place.
bool OwnRow(std::string_view bucketKey) {
    return SaveDataManager::KeepsOwnRow(bucketKey);
}

// Runs `use` on the row's key. The key is made only when there is a sub-key: a key without one
// is used as it is, so reading it costs no allocation (the tutorial's flags are read at most
// contacts of a race).
template <class Use>
decltype(auto) InRow(std::string_view bucketKey, std::string_view subKey, Use use) {
    if (subKey.empty()) return use(bucketKey);
    // The view handed to `use` points into this local string, so `use` may read it during the call
    // but must not keep or return it.
    const std::string row = SaveDataManager::ItemKey(bucketKey, subKey);
    return use(std::string_view(row));
}

}  // namespace

// Looks in order at the key's own row, the bucket item and a store row named like the item, and
// gives the default when none has a usable number. GetLong, GetFloat and GetString follow the same
// path; they differ in which stored types they accept.
int Tessary::CoreAccess::GetInt(std::string_view bucketKey, int defaultValue, std::string_view subKey) {
    if (OwnRow(bucketKey))
        return InRow(bucketKey, subKey,
                     [&](std::string_view row) { return StoredValueExtension::GetInt(row, defaultValue); });
    // Comes after the own-row branch, so those rows are readable without a save data manager.
    if (!m_saveDataManager) return defaultValue;
    const engine::SaveValue* v = m_saveDataManager->GetValue(bucketKey, subKey);
    if (v) {
        if (auto* i = As<int64_t>(v)) return ClampToInt(*i);
        // The cast cuts towards zero: 2.9 reads as 2 and -2.9 as -2. NaN and infinity have no
        // integer value, so they give the default.
        if (auto* f = As<double>(v)) return std::isfinite(*f) ? ClampToInt(static_cast<int64_t>(*f)) : defaultValue;
        int64_t parsed = 0;
        // SetLong leaves text in the bucket, and this line lets GetInt read it: "7" gives 7, and
        // "3000000000" gives the largest int.
        if (auto* s = As<std::string>(v); s && ParseLong(*s, parsed)) return ClampToInt(parsed);
        // An item that exists but can't be read as a number ends the search; the store row is
        // tried only when the bucket has no item.
        return defaultValue;
    }
    // The row has the same joined name as the item, such as "LevelStars3". Reading it doesn't move
    // it into the bucket, but a later write creates the bucket item, which is then found first.
    const std::string item = SaveDataManager::ItemKey(bucketKey, subKey);
    engine::KeyValueStore& store = m_saveDataManager->Store();
    return store.HasKey(item) ? store.GetInt(item, defaultValue) : defaultValue;
}

int64_t Tessary::CoreAccess::GetLong(std::string_view bucketKey, int64_t defaultValue, std::string_view subKey) {
    if (OwnRow(bucketKey))
        return InRow(bucketKey, subKey,
                     [&](std::string_view row) { return StoredValueExtension::GetLong(row, defaultValue); });
    if (!m_saveDataManager) return defaultValue;
    const engine::SaveValue* v = m_saveDataManager->GetValue(bucketKey, subKey);
    int64_t parsed = 0;
    if (v) {
        // An int is found here when the value was written by SetInt; what SetLong wrote is text
        // and is parsed two lines below.
        if (auto* i = As<int64_t>(v)) return *i;
        if (auto* f = As<double>(v)) return std::isfinite(*f) ? static_cast<int64_t>(*f) : defaultValue;
        if (auto* s = As<std::string>(v); s && ParseLong(*s, parsed)) return parsed;
        return defaultValue;
    }
    const std::string item = SaveDataManager::ItemKey(bucketKey, subKey);
    engine::KeyValueStore& store = m_saveDataManager->Store();
    // A missing row returns here with the full 64-bit default, before the last line can clamp it
    // to an int.
    if (!store.HasKey(item)) return defaultValue;
    // Before buckets, 64-bit values were stored as decimal text.
    const std::string text = store.GetString(item, "");
    if (ParseLong(text, parsed)) return parsed;
    // Unparsable text reads as the default; an int row reads as its number.
    return text.empty() ? store.GetInt(item, ClampToInt(defaultValue)) : defaultValue;
}

// Unlike GetInt it parses no text, so a bucket item "1.5" gives the default.
float Tessary::CoreAccess::GetFloat(std::string_view bucketKey, float defaultValue, std::string_view subKey) {
    if (OwnRow(bucketKey))
        return InRow(bucketKey, subKey,
                     [&](std::string_view row) { return StoredValueExtension::GetFloat(row, defaultValue); });
    if (!m_saveDataManager) return defaultValue;
    const engine::SaveValue* v = m_saveDataManager->GetValue(bucketKey, subKey);
    if (v) {
        // A float holds whole numbers exactly only up to 16777216: a stored 16777217 reads as
        // 16777216.
        if (auto* i = As<int64_t>(v)) return static_cast<float>(*i);
        if (auto* f = As<double>(v)) return static_cast<float>(*f);
        return defaultValue;
    }
    const std::string item = SaveDataManager::ItemKey(bucketKey, subKey);
    engine::KeyValueStore& store = m_saveDataManager->Store();
    return store.HasKey(item) ? store.GetFloat(item, defaultValue) : defaultValue;
}

std::string Tessary::CoreAccess::GetString(std::string_view bucketKey, const std::string& defaultValue,
                                           std::string_view subKey) {
    if (OwnRow(bucketKey))
        return InRow(bucketKey, subKey,
                     [&](std::string_view row) { return StoredValueExtension::GetString(row, defaultValue); });
    if (!m_saveDataManager) return defaultValue;
    const engine::SaveValue* v = m_saveDataManager->GetValue(bucketKey, subKey);
    if (v) {
        if (auto* s = As<std::string>(v)) return *s;
        // A stored 7 reads as "7". A floating-point item, a list or a dictionary gives the
        // default.
        if (auto* i = As<int64_t>(v)) return std::to_string(*i);
        return defaultValue;
    }
    const std::string item = SaveDataManager::ItemKey(bucketKey, subKey);
    engine::KeyValueStore& store = m_saveDataManager->Store();
    return store.HasKey(item) ? store.GetString(item, defaultValue) : defaultValue;
}

// Goes through GetInt, so each place GetInt searches is searched here too, and only a result of
// exactly 1 is true: a stored 2 is false even when the default is true.
bool Tessary::CoreAccess::GetBool(std::string_view bucketKey, bool defaultValue, std::string_view subKey) {
    return GetInt(bucketKey, defaultValue ? 1 : 0, subKey) == 1;
}

// Lists are looked for in buckets alone, with neither the own-row branch nor the search for a
// store row. The caller gets a copy, so changing it changes nothing stored until SetList is
// called.
std::vector<std::string> Tessary::CoreAccess::GetList(std::string_view bucketKey,
                                                      const std::vector<std::string>& defaultValue,
                                                      std::string_view subKey) {
    if (!m_saveDataManager) return defaultValue;
    auto* list = As<engine::SaveList>(m_saveDataManager->GetValue(bucketKey, subKey));
    return list ? *list : defaultValue;
}

std::map<std::string, std::string> Tessary::CoreAccess::GetDictionary(
    std::string_view bucketKey, const std::map<std::string, std::string>& defaultValue, std::string_view subKey) {
    if (!m_saveDataManager) return defaultValue;
    // As returns null for a missing item and for one that isn't a dictionary, so both give the
    // default.
    auto* map = As<engine::SaveDictionary>(m_saveDataManager->GetValue(bucketKey, subKey));
    return map ? *map : defaultValue;
}

// The setters split keys just as the getters do, which is what lets a value be found again. Before
// the core has started, an own-row write still goes through and a bucket write is silently lost.
void Tessary::CoreAccess::SetInt(std::string_view bucketKey, int value, std::string_view subKey) {
    if (OwnRow(bucketKey))
        InRow(bucketKey, subKey, [&](std::string_view row) { StoredValueExtension::SetInt(row, value); });
    else if (m_saveDataManager)
        m_saveDataManager->SetValue(bucketKey, subKey, static_cast<int64_t>(value));
}
// Both places get decimal text: 12 is stored as "12", which GetLong and GetInt parse back.
void Tessary::CoreAccess::SetLong(std::string_view bucketKey, int64_t value, std::string_view subKey) {
    if (OwnRow(bucketKey))
        InRow(bucketKey, subKey, [&](std::string_view row) { StoredValueExtension::SetLong(row, value); });
    else if (m_saveDataManager)
        m_saveDataManager->SetValue(bucketKey, subKey, std::to_string(value));
}
// A bucket item holds a double. Every float fits in one exactly, so the widening loses nothing.
void Tessary::CoreAccess::SetFloat(std::string_view bucketKey, float value, std::string_view subKey) {
    if (OwnRow(bucketKey))
        InRow(bucketKey, subKey, [&](std::string_view row) { StoredValueExtension::SetFloat(row, value); });
    else if (m_saveDataManager)
        m_saveDataManager->SetValue(bucketKey, subKey, static_cast<double>(value));
}
// The bucket is given a string of its own, because the view may point at text that is gone after
// the call.
void Tessary::CoreAccess::SetString(std::string_view bucketKey, std::string_view value, std::string_view subKey) {
    if (OwnRow(bucketKey))
        InRow(bucketKey, subKey, [&](std::string_view row) { StoredValueExtension::SetString(row, value); });
    else if (m_saveDataManager)
        m_saveDataManager->SetValue(bucketKey, subKey, std::string(value));
}
// Bools are stored as the int 1 or 0 in either place, the form GetBool compares with.
void Tessary::CoreAccess::SetBool(std::string_view bucketKey, bool value, std::string_view subKey) {
    if (OwnRow(bucketKey))
        InRow(bucketKey, subKey, [&](std::string_view row) { StoredValueExtension::SetBool(row, value); });
    else if (m_saveDataManager)
        m_saveDataManager->SetValue(bucketKey, subKey, static_cast<int64_t>(value ? 1 : 0));
}
// Writes to a bucket whatever the key, matching GetList, and does nothing without a save data
// manager.
void Tessary::CoreAccess::SetList(std::string_view bucketKey, const std::vector<std::string>& value,
                                  std::string_view subKey) {
    if (m_saveDataManager) m_saveDataManager->SetValue(bucketKey, subKey, value);
}
void Tessary::CoreAccess::SetDictionary(std::string_view bucketKey, const std::map<std::string, std::string>& value,
                                        std::string_view subKey) {
    if (m_saveDataManager) m_saveDataManager->SetValue(bucketKey, subKey, value);
}
// Splits keys like the setters, so a bucket key can be deleted only once there is a save data
// manager.
void Tessary::CoreAccess::DeleteKey(std::string_view bucketKey, std::string_view subKey) {
    if (OwnRow(bucketKey))
        InRow(bucketKey, subKey, [&](std::string_view row) { StoredValueExtension::DeleteKey(row); });
    else if (m_saveDataManager)
        m_saveDataManager->DeleteKey(bucketKey, subKey);
}

// False has two meanings: there is no save data manager yet, or SaveToDisk itself returned false.
bool Tessary::CoreAccess::SaveBucketData() {
    return m_saveDataManager && m_saveDataManager->SaveToDisk();
}

// Without a core UI no pop-up is shown and closedCallback isn't called, so the caller can't count
// on it to continue.
void Tessary::CoreAccess::ShowPopUpInfo(const Callback& closedCallback, const std::string& overrideBodyText) {
    if (m_coreUI) m_coreUI->ShowPopUpInfo(closedCallback, overrideBodyText);
}

std::string Tessary::CoreAccess::DeviceGetLanguageCode() const {
    return m_deviceSettingsManager ? m_deviceSettingsManager->GetLanguageCode() : "en";
}
std::string Tessary::CoreAccess::DeviceGetRegion() const {
    return m_deviceSettingsManager ? m_deviceSettingsManager->GetRegion() : "";
}
void Tessary::CoreAccess::CreateLocalPushNotification(uint64_t delayMs, const std::string& title,
                                                      const std::string& body, const std::string& cancelKey) {
    if (m_localPushNotification) m_localPushNotification->Create(delayMs, title, body, cancelKey);
}
// With no network manager the answer is true, so a missing service never stops the player from
// playing.
bool Tessary::CoreAccess::CheckForConnectionToPlay() const {
    return !m_networkSettingsManager || m_networkSettingsManager->CheckForConnectionToPlay();
}

// ---- static shorthands ---------------------------------------------------------------------

namespace {
// Null until the audio is initialised, so the shorthands below test it. The instance is asked for
// at each call, which is how a new engine run is noticed.
Tessary::AudioAccess* Audio() {
    return Tessary::Instance().Audio();
}
// The core's access, or before start-up one without services: its buckets answer defaults and
// drop writes, while the rows of their own are reached as ever.
Tessary::CoreAccess& Access() {
    // One object serves all runs: its services are all null, so it holds nothing that belongs to a
    // particular engine.
    static Tessary::CoreAccess s_beforeStartUp(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    Tessary::CoreAccess* core = Tessary::Instance().Core();
    return core ? *core : s_beforeStartUp;
}
}  // namespace

void Varnel::PlaySFX(const VNAudio::AudioClipReference& clipRef, uint64_t delay, bool force, bool looping,
                     Callback callback, int channel, float pitch) {
    // Without an audio access the callback is dropped uncalled, just as when the access has no
    // audio.
    if (auto* a = Audio()) a->PlaySFX(clipRef, delay, force, looping, std::move(callback), channel, pitch);
}
void Varnel::PlayMusic(const VNAudio::AudioClipReference& clipRef, uint64_t delay, bool force, bool looping,
                       Callback callback, int channel, float pitch) {
    if (auto* a = Audio()) a->PlayMusic(clipRef, delay, force, looping, std::move(callback), channel, pitch);
}
void Varnel::PlayOneShotSFX(const VNAudio::AudioClipReference& clip, float volume, int channel, float pitch) {
    if (auto* a = Audio()) a->PlayOneShotSFX(clip, volume, channel, pitch);
}
void Varnel::ShowPopUpInfo(const Callback& closedCallback, const std::string& overrideBodyText) {
    Access().ShowPopUpInfo(closedCallback, overrideBodyText);
}
// Returns false before start-up, as the access used then has no save data manager to write with.
bool Varnel::Save() {
    return Access().SaveBucketData();
}
// For example, key "LevelStars", default 0 and sub-key "3" read item "LevelStars3" in bucket
// "Player". Before the core starts the same call gives 0. The access is chosen anew at each call,
// so the stored value appears as soon as the core is there.
int Varnel::GetInt(std::string_view key, int d, std::string_view sub) {
    return Access().GetInt(key, d, sub);
}
void Varnel::SetInt(std::string_view key, int v, std::string_view sub) {
    Access().SetInt(key, v, sub);
}
float Varnel::GetFloat(std::string_view key, float d, std::string_view sub) {
    return Access().GetFloat(key, d, sub);
}
void Varnel::SetFloat(std::string_view key, float v, std::string_view sub) {
    Access().SetFloat(key, v, sub);
}
bool Varnel::GetBool(std::string_view key, bool d, std::string_view sub) {
    return Access().GetBool(key, d, sub);
}
void Varnel::SetBool(std::string_view key, bool v, std::string_view sub) {
    Access().SetBool(key, v, sub);
}
// For example, "Bank" is a row of its own with no sub-key, so its text is read straight from the
// store, even before start-up.
int64_t Varnel::GetLong(std::string_view key, int64_t d, std::string_view sub) {
    return Access().GetLong(key, d, sub);
}
void Varnel::SetLong(std::string_view key, int64_t v, std::string_view sub) {
    Access().SetLong(key, v, sub);
}
std::string Varnel::GetString(std::string_view key, const std::string& d, std::string_view sub) {
    return Access().GetString(key, d, sub);
}
void Varnel::SetString(std::string_view key, std::string_view v, std::string_view sub) {
    Access().SetString(key, v, sub);
}
std::vector<std::string> Varnel::GetList(std::string_view key, const std::vector<std::string>& d,
                                         std::string_view sub) {
    return Access().GetList(key, d, sub);
}
void Varnel::SetList(std::string_view key, const std::vector<std::string>& v, std::string_view sub) {
    Access().SetList(key, v, sub);
}
std::map<std::string, std::string> Varnel::GetDictionary(std::string_view key,
                                                         const std::map<std::string, std::string>& d,
                                                         std::string_view sub) {
    return Access().GetDictionary(key, d, sub);
}
// Replaces the whole stored dictionary, so to change one entry, read it with GetDictionary, alter
// the copy and store that.
void Varnel::SetDictionary(std::string_view key, const std::map<std::string, std::string>& v, std::string_view sub) {
    Access().SetDictionary(key, v, sub);
}

}  // namespace VNCore
