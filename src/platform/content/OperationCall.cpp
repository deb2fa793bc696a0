/*
 * Loads and runs designer-bound calls. Read checks the operation name against the registry at
 * once, but the target is only a queued reference then, so whether it has the component is found
 * out in Invoke, which warns and returns false.
 */
#include "platform/content/OperationCall.h"

#include <spdlog/spdlog.h>

#include "platform/content/ComponentRegistry.h"

namespace engine {

bool OperationCall::Invoke() const {
    if (!target) {
        spdlog::warn("call of {}: its target is gone", operation);
        return false;
    }
    if (!ComponentRegistry::Global().Invoke(*target, operation)) {
        spdlog::warn("call of {}: '{}' has no such component", operation, target->Name());
        return false;
    }
    return true;
}

void OperationCall::Reflect(Reflector<OperationCall>& r) {
    r.Field("target", &OperationCall::target).Field("operation", &OperationCall::operation);
}

void FieldCodec<OperationCall>::Read(const ContentValue& j, OperationCall& out, BindContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected a call: {\"target\": \"#path\", \"operation\": \"Type.Operation\"}");
    ReadFields(RecordInfo<OperationCall>(), &out, j, ctx);
    // Runs even without an "operation" member, since ReadFields visits only the members present.
    ctx.Child("operation", [&] {
        if (!ComponentRegistry::Global().HasOperation(out.operation))
            ctx.Fail("expected a registered operation \"Type.Operation\", got '" + out.operation + "'");
    });
}

void InvokeAll(const std::vector<OperationCall>& calls) {
    // A call that returns false does not stop those after it.
    for (const OperationCall& call : calls) call.Invoke();
}

}  // namespace engine
