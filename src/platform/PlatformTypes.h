#pragma once
namespace engine {
// Registers the engine's own component types with the content loader. Idempotent.
void RegisterPlatformTypes();
}  // namespace engine
