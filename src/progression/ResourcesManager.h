#pragma once
// ResourcesManager: named 64-bit counters, each kept under StoredKeys::RESOURCE + its name. A launch
// knows the resources registered (or overridden) during it; asking for any other name throws
// std::out_of_range, registering a name twice throws std::invalid_argument, and neither
// changes anything. Sums saturate at the ends of 64 bits instead of wrapping round.
#include <cstdint>
#include <map>
#include <string>

#include "core/MonoSingleton.h"
#include "core/StoredKeys.h"
#include "platform/content/Reflection.h"
#include "progression/ValueEvent.h"

namespace VNGameplay {

class ResourcesManager : public VNCore::MonoSingleton<ResourcesManager> {
public:
    static constexpr const char* PREFS_RESOURCE = StoredKeys::RESOURCE;
    using StringLongDelegate = ValueEvent<const std::string&, int64_t>;
    static inline StringLongDelegate ResourceValueChanged;

    void RegisterResource(const std::string& resourceId);
    int64_t GetResource(const std::string& resourceId) const;
    void Add(const std::string& resourceId, int64_t value);
    void OverrideValue(const std::string& resourceId, int64_t newValue);
    bool Purchase(const std::string& resourceId, int64_t cost);
    bool CanAfford(const std::string& resourceId, int64_t cost) const;
    static void SendResourceValueChanged(const std::string& resource, int64_t newValue) {
        ResourceValueChanged.Send(resource, newValue);
    }

    static void Reflect(engine::Reflector<ResourcesManager>&) {}

private:
    int64_t& Value(const std::string& resourceId);
    void Store(const std::string& resourceId, int64_t value);
    std::map<std::string, int64_t> m_resourcesValues;
};

}  // namespace VNGameplay
