/*
 * Keeps named balances in memory and writes each change through to the store. Registering loads a
 * stored value, and later reads come from the map. Changes pass through Store, which updates the
 * store and the map before telling listeners, so a listener that asks for the value gets the new
 * one.
 */
#include "progression/ResourcesManager.h"

#include <stdexcept>

#include "core/Tessary.h"

namespace VNGameplay {

void ResourcesManager::RegisterResource(const std::string& resourceId) {
    if (m_resourcesValues.contains(resourceId))
        throw std::invalid_argument("resource '" + resourceId + "' is already registered");
    int64_t value = VNCore::Varnel::GetLong(PREFS_RESOURCE, 0, resourceId);
    m_resourcesValues.emplace(resourceId, value);
    SendResourceValueChanged(resourceId, value);
}

int64_t& ResourcesManager::Value(const std::string& resourceId) {
    auto it = m_resourcesValues.find(resourceId);
    if (it == m_resourcesValues.end()) throw std::out_of_range("resource '" + resourceId + "' is not registered");
    return it->second;
}

int64_t ResourcesManager::GetResource(const std::string& resourceId) const {
    // Value does not modify the map, so the cast just lets const readers share its check for
    // unregistered names.
    return const_cast<ResourcesManager*>(this)->Value(resourceId);
}

void ResourcesManager::Store(const std::string& resourceId, int64_t value) {
    VNCore::Varnel::SetLong(PREFS_RESOURCE, value, resourceId);
    m_resourcesValues[resourceId] = value;
    SendResourceValueChanged(resourceId, value);
}

void ResourcesManager::Add(const std::string& resourceId, int64_t value) {
    // Value throws for an unknown name before Store is entered, so a mistyped name creates
    // nothing.
    Store(resourceId, SaturatingAdd(Value(resourceId), value));
}

void ResourcesManager::OverrideValue(const std::string& resourceId, int64_t newValue) {
    // Skips that check: Store inserts a missing name, which makes it known from here on, and a
    // later RegisterResource for it throws.
    Store(resourceId, newValue);
}

bool ResourcesManager::Purchase(const std::string& resourceId, int64_t cost) {
    int64_t current = Value(resourceId);
    // A cost equal to the balance is accepted and leaves 0.
    if (current < cost) return false;
    int64_t next = SaturatingSub(current, cost);
    Store(resourceId, next);
    return true;
}

bool ResourcesManager::CanAfford(const std::string& resourceId, int64_t cost) const {
    return GetResource(resourceId) >= cost;
}

}  // namespace VNGameplay
