#pragma once
// OperationCall: a designer-bound call of a component's registered operation, as buttons,
// animation events and event lists use them:
//   { "target": "#", "operation": "StartScreen.StartGame" }
// The target is an object of the same tree; the operation is checked against the registry
// when the content loads, so a misspelt name fails there and not on the first click.
#include <string>
#include <vector>

#include "platform/content/Reflection.h"

namespace engine {

struct OperationCall {
    Ref<GameObject> target;
    std::string operation;  // "Type.Operation"

    // Calls it; false (and a logged warning) when the target is gone or lacks the component.
    bool Invoke() const;
    static void Reflect(Reflector<OperationCall>& r);
};

template <>
struct FieldCodec<OperationCall> {
    static void Read(const ContentValue& j, OperationCall& out, BindContext& ctx);
};

// Calls each in order.
void InvokeAll(const std::vector<OperationCall>& calls);

}  // namespace engine
