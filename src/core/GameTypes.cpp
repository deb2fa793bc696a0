/*
 * Fills the global component registry, tying each component class to the name it is registered
 * under. The platform's types go first, then the screen components, the classes listed here, and
 * last the audio, toolkit and economy types, whose own functions hold their lists.
 */
#include "core/GameTypes.h"

#include "audio/AudioTypes.h"
#include "framework/ToolkitTypes.h"

#include "platform/PlatformTypes.h"
#include "platform/content/ComponentRegistry.h"
#include "presentation/CameraController.h"
#include "progression/EconomyTypes.h"
#include "progression/GameProgressManager.h"
#include "race/GameManager.h"
#include "racers/Obstacle.h"
#include "racers/Runner.h"
#include "racers/TriggerVolumes.h"
#include "track/Chunk.h"
#include "track/ChunkSpline.h"
#include "track/ScenarioManager.h"
#include "ui/FTUEController.h"
#include "ui/RaceScreens.h"
#include "ui/ScreenComponents.h"

// A new component of this list needs its header above and a line below. The string is independent
// of the class name: VNGameplay::Chunk goes in as plain "Chunk", without its namespace. Renaming
// or moving a class therefore leaves its registered name as it was, while changing the string
// changes the name it is found by.
void RegisterGameTypes() {
    engine::RegisterPlatformTypes();
    UI::RegisterScreenComponents();
    auto& registry = engine::ComponentRegistry::Global();
    registry.Register<VNGameplay::Chunk>("Chunk");
    registry.Register<ChunkSpline>("ChunkSpline");
    registry.Register<VNGameplay::ScenarioManager>("ScenarioManager");
    registry.Register<VNGameplay::GameProgressManager>("GameProgressManager");
    registry.Register<GameManager>("GameManager");
    registry.Register<Runner>("Runner");
    registry.Register<Obstacle>("Obstacle");
    registry.Register<FinishLine>("FinishLine");
    registry.Register<RagdollOverlap>("RagdollOverlap");
    registry.Register<FTUECheck>("FTUECheck");
    registry.Register<CameraController>("CameraController");
    registry.Register<FloatingCannon>("FloatingCannon");
    registry.Register<CameraAutoFit>("CameraAutoFit");
    registry.Register<StartScreen>("StartScreen");
    registry.Register<GameScreen>("GameScreen");
    registry.Register<GameOverScreen>("GameOverScreen");
    registry.Register<LevelCompleteScreen>("LevelCompleteScreen");
    registry.Register<LevelSelectScreen>("LevelSelectScreen");
    registry.Register<RaceCountdown>("RaceCountdown");
    registry.Register<FTUEController>("FTUEController");
    VNAudio::RegisterAudioTypes();
    RegisterToolkitTypes();
    RegisterEconomyTypes();
}
