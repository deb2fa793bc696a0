#include "core/GameTypes.h"

#include "platform/PlatformTypes.h"
#include "platform/content/ComponentRegistry.h"
#include "progression/GameProgressManager.h"
#include "race/GameManager.h"
#include "racers/Runner.h"
#include "track/Chunk.h"
#include "track/ChunkSpline.h"
#include "track/ScenarioManager.h"

void RegisterGameTypes() {
    engine::RegisterPlatformTypes();
    auto& registry = engine::ComponentRegistry::Global();
    registry.Register<VNGameplay::Chunk>("Chunk");
    registry.Register<ChunkSpline>("ChunkSpline");
    registry.Register<VNGameplay::ScenarioManager>("ScenarioManager");
    registry.Register<VNGameplay::GameProgressManager>("GameProgressManager");
    registry.Register<GameManager>("GameManager");
    registry.Register<Runner>("Runner");
}
