#include "core/GameTypes.h"

#include "platform/content/ComponentRegistry.h"
#include "progression/GameProgressManager.h"
#include "track/Chunk.h"
#include "track/ScenarioManager.h"

void RegisterGameTypes() {
    auto& registry = engine::ComponentRegistry::Global();
    registry.Register<VNGameplay::Chunk>("Chunk");
    registry.Register<VNGameplay::ScenarioManager>("ScenarioManager");
    registry.Register<VNGameplay::GameProgressManager>("GameProgressManager");
}
