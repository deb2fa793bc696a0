#pragma once
// The component types that content may name, with their factories and field tables.
// Types are registered explicitly at start-up (RegisterPlatformComponents and the game's own
// list), never by static initialisers, so that what exists is plain to see.
#include <map>
#include <memory>
#include <string>

#include "platform/content/Reflection.h"

namespace engine {

class ComponentRegistry {
public:
    static ComponentRegistry& Global();

    template <class T>
    void Register(const std::string& name) {
        if (m_types.count(name)) return;
        auto info = std::make_unique<TypeInfo>();
        info->name = name;
        info->type = typeid(T);
        info->create = [] { return std::make_unique<T>(); };
        info->isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
        // A type may declare `void CheckContent(BindContext&) const` for rules no single field
        // can check; it runs when the tree it belongs to has been bound.
        if constexpr (requires(const T& t, BindContext& c) { t.CheckContent(c); })
            info->check = [](const Component& c, BindContext& ctx) { static_cast<const T&>(c).CheckContent(ctx); };
        Reflector<T> reflector(*info);
        T::Reflect(reflector);
        m_byType[info->type] = info.get();
        m_types[name] = std::move(info);
    }

    const TypeInfo* Find(const std::string& name) const;
    // The registered type of exactly this dynamic type, if any.
    const TypeInfo* FindFor(const Component& component) const;
    // Calls "Type.Operation" on the first component of that type on `target`; returns false
    // when either is unknown there.
    bool Invoke(GameObject& target, const std::string& qualifiedOperation) const;
    bool HasOperation(const std::string& qualifiedOperation) const;

private:
    std::map<std::string, std::unique_ptr<TypeInfo>> m_types;
    std::map<std::type_index, const TypeInfo*> m_byType;
};

}  // namespace engine
