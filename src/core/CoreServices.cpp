/*
 * Small services held by the bootstrap: counters kept in the save data, application events passed
 * on to listeners, and language and region cut from LANG. The bootstrap notes a pause before it
 * saves to disk, so the new count is part of that save.
 */
#include "core/CoreServices.h"

#include <spdlog/spdlog.h>

#include <cstdlib>

#include "core/SaveDataManager.h"
#include "core/StoredKeys.h"

namespace VNCore {

// A missing value, or one stored as another type, reads as 0, so the next CountOne stores 1 in its
// place.
int64_t UseStatsManager::Read(std::string_view key) const {
    if (!m_saveData) return 0;
    const engine::SaveValue* v = m_saveData->GetValue(key, "");
    const int64_t* n = v ? std::get_if<int64_t>(v) : nullptr;
    return n ? *n : 0;
}

// A count at its largest stays there: a stored value (damaged, or edited) must not overflow.
void UseStatsManager::CountOne(std::string_view key) {
    const int64_t count = Read(key);
    if (m_saveData) m_saveData->SetValue(key, "", count < INT64_MAX ? count + 1 : count);
}

void UseStatsManager::NoteLaunch() {
    CountOne(StoredKeys::USE_STATS_LAUNCHES);
}

void UseStatsManager::NotePause() {
    CountOne(StoredKeys::USE_STATS_PAUSES);
}

int64_t UseStatsManager::Launches() const {
    return Read(StoredKeys::USE_STATS_LAUNCHES);
}
int64_t UseStatsManager::Pauses() const {
    return Read(StoredKeys::USE_STATS_PAUSES);
}

void ApplicationEventBroadcaster::RaisePause(bool paused) {
    // Walks a copy, so a listener may add or remove entries while it runs; the change counts from
    // the next raise.
    for (auto& f : std::vector(OnPause)) f(paused);
}
void ApplicationEventBroadcaster::RaiseFocus(bool focused) {
    for (auto& f : std::vector(OnFocus)) f(focused);
}
void ApplicationEventBroadcaster::RaiseQuit() {
    for (auto& f : std::vector(OnQuit)) f();
}

namespace {
std::string Locale() {
    const char* lang = std::getenv("LANG");
    // A std::string must not be built from null, which getenv returns when the variable is unset.
    return lang ? lang : "";
}
}  // namespace

std::string DeviceSettingsManager::GetLanguageCode() const {
    std::string l = Locale();
    if (l.size() < 2 || l == "C" || l == "POSIX") return "en";
    // "de_AT.UTF-8" gives "de".
    return l.substr(0, 2);
}

std::string DeviceSettingsManager::GetRegion() const {
    std::string l = Locale();
    size_t us = l.find('_');
    // Two characters must follow the underscore: "pt_BR.UTF-8" gives "BR", while "pt" and "pt_B"
    // give an empty region.
    return us == std::string::npos || l.size() < us + 3 ? "" : l.substr(us + 1, 2);
}

void LocalPushNotification::Create(uint64_t delayMs, const std::string& title, const std::string&, const std::string&) {
    spdlog::info("notification '{}' in {} ms not sent: this build has no notification service", title, delayMs);
}

void CoreUI::ShowPopUpInfo(const std::function<void()>& closedCallback, const std::string& overrideBodyText) {
    spdlog::info("pop-up: {}", overrideBodyText.empty() ? std::string("(information)") : overrideBodyText);
    // Runs before this call returns, so the caller's state must be ready beforehand.
    if (closedCallback) closedCallback();
}

}  // namespace VNCore
