/*
 * Finds registered component types and runs operations named as "Type.Operation" on a game object.
 * HasOperation and Invoke split and look up the name in the same way, but only Invoke needs a live
 * component of that type on the target. Unknown names give null or false.
 */
#include "platform/content/ComponentRegistry.h"

#include "platform/object/GameObject.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Global() {
    static ComponentRegistry registry;
    return registry;
}

const TypeInfo* ComponentRegistry::Find(const std::string& name) const {
    auto it = m_types.find(name);
    return it == m_types.end() ? nullptr : it->second.get();
}

const TypeInfo* ComponentRegistry::FindFor(const Component& component) const {
    // Matches the exact dynamic type, so a class derived from a registered one is not found here,
    // although isInstance in Invoke accepts it.
    auto it = m_byType.find(typeid(component));
    return it == m_byType.end() ? nullptr : it->second;
}

namespace {
bool SplitOperation(const std::string& qualified, std::string* type, std::string* operation) {
    // The last dot divides: "a.B.Run" is operation "Run" of type "a.B". With either side empty it
    // fails and leaves the outputs untouched.
    size_t dot = qualified.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == qualified.size()) return false;
    *type = qualified.substr(0, dot);
    *operation = qualified.substr(dot + 1);
    return true;
}
}  // namespace

bool ComponentRegistry::HasOperation(const std::string& qualified) const {
    std::string type, operation;
    if (!SplitOperation(qualified, &type, &operation)) return false;
    const TypeInfo* info = Find(type);
    return info && info->FindOperation(operation);
}

bool ComponentRegistry::Invoke(GameObject& target, const std::string& qualified) const {
    std::string type, operation;
    if (!SplitOperation(qualified, &type, &operation)) return false;
    const TypeInfo* info = Find(type);
    if (!info) return false;
    const OperationInfo* op = info->FindOperation(operation);
    if (!op) return false;
    for (const auto& c : target.Components())
        if (!c->IsDestroyed() && info->isInstance(*c)) {
            op->invoke(*c);
            return true;
        }
    return false;
}

}  // namespace engine
