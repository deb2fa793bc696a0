#pragma once
namespace UI {
// Registers Screen with the content loader (type name "Screen", operations
// "Screen.OnBackPressed" and "Screen.OnBlackClicked"). Idempotent.
void RegisterScreenComponents();
}  // namespace UI
