#include "platform/ui/Button.h"

namespace engine {

bool Button::Click() {
    if (!CanBeUsed()) return false;
    // Copies: a call may rebind this button's calls or hook, or destroy its screen.
    std::vector<OperationCall> calls = onClick;
    std::function<void()> hook = OnClick;
    InvokeAll(calls);
    if (hook) hook();
    return true;
}

}  // namespace engine
