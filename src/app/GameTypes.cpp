/*
 * Fills the global component registry, which ties each component class to the text name it is
 * known by in content. RegisterGameTypes first has the platform and the screen components register
 * theirs, then hooks the screens up to the race, then adds the game's own types, with the audio
 * types in between. The names are string literals, so they stay as they are when a class is
 * renamed or moved to another namespace. It has to run before content that uses these names is
 * loaded.
 */
#include "app/GameTypes.h"

#include "audio/AudioTypes.h"
#include "framework/spline/PatternMovement.h"
#include "framework/spline/Spline.h"
#include "framework/spline/SplineDrawer.h"
#include "platform/PlatformTypes.h"
#include "platform/content/ComponentRegistry.h"
#include "presentation/CameraController.h"
#include "presentation/CameraShake.h"
#include "presentation/GhostRunner.h"
#include "presentation/Palettes.h"
#include "presentation/RunnerLooks.h"
#include "presentation/SceneBehaviours.h"
#include "progression/CounterWidgets.h"
#include "progression/Experience.h"
#include "progression/RaceRewards.h"
#include "progression/ResourcesManager.h"
#include "progression/SimpleBank.h"
#include "progression/WidgetSlot.h"
#include "race/GameManager.h"
#include "race/RaceRecorder.h"
#include "racers/Obstacle.h"
#include "racers/RandomAINameManager.h"
#include "racers/Runner.h"
#include "racers/TriggerVolumes.h"
#include "ranking/RaceLabels.h"
#include "ranking/RaceScoreAwarder.h"
#include "ranking/Ranking.h"
#include "ranking/RankingWidgets.h"
#include "ranking/RunnerNameTag.h"
#include "ranking/ScoreManager.h"
#include "track/Chunk.h"
#include "track/ChunkSpline.h"
#include "track/GameProgressManager.h"
#include "track/ScenarioManager.h"
#include "ui/FTUEController.h"
#include "ui/GameScreenManager.h"
#include "ui/MenuScreens.h"
#include "ui/NearMissFlash.h"
#include "ui/PlaceReveal.h"
#include "ui/RaceClock.h"
#include "ui/RaceProgressBar.h"
#include "ui/RaceScreens.h"
#include "ui/ScreenComponents.h"
#include "ui/UIUtilities.h"

// Registration is by plain calls rather than by static objects in each component's source, so it
// happens when the caller chooses and in the order written here. A new component needs its header
// above and one line below; the template argument must be a declared type, which is why headers
// from so many folders meet in this place.
void RegisterGameTypes() {
    engine::RegisterPlatformTypes();
    UI::RegisterScreenComponents();
    // The race only announces what happened; the screens follow it from here.
    GameScreenManager::FollowTheRace();
    // A reference, so the calls below add to the one global registry and not to a copy of it.
    auto& registry = engine::ComponentRegistry::Global();
    // The name leaves out the namespace: VNGameplay::Chunk is plain Chunk here, on a level with
    // ChunkSpline, which has none. Two classes with the same last name in different namespaces
    // would ask for one key, so one of them would need another name.
    registry.Register<VNGameplay::Chunk>("Chunk");
    registry.Register<ChunkSpline>("ChunkSpline");
    registry.Register<VNGameplay::ScenarioManager>("ScenarioManager");
    registry.Register<VNGameplay::GameProgressManager>("GameProgressManager");
    registry.Register<GameManager>("GameManager");
    // Class and string are matched by hand in each line. The compiler checks that the class exists
    // but not that the text is spelled like it, so a slip in the text shows up no earlier than
    // when content asks for the name.
    registry.Register<Runner>("Runner");
    registry.Register<Obstacle>("Obstacle");
    registry.Register<FinishLine>("FinishLine");
    registry.Register<RagdollOverlap>("RagdollOverlap");
    registry.Register<FTUECheck>("FTUECheck");
    registry.Register<CameraController>("CameraController");
    registry.Register<FloatingCannon>("FloatingCannon");
    registry.Register<CameraAutoFit>("CameraAutoFit");
    registry.Register<CameraShake>("CameraShake");
    registry.Register<PlayerLook>("PlayerLook");
    registry.Register<GhostRunner>("GhostRunner");
    registry.Register<RaceRecorder>("RaceRecorder");
    registry.Register<StartScreen>("StartScreen");
    registry.Register<GameScreen>("GameScreen");
    registry.Register<GameOverScreen>("GameOverScreen");
    registry.Register<LevelCompleteScreen>("LevelCompleteScreen");
    registry.Register<LevelSelectScreen>("LevelSelectScreen");
    registry.Register<ShopScreen>("ShopScreen");
    registry.Register<RaceCodePanel>("RaceCodePanel");
    registry.Register<RaceCountdown>("RaceCountdown");
    registry.Register<FTUEController>("FTUEController");
    // The audio module keeps its own list, so a new audio component is added there and not here.
    VNAudio::RegisterAudioTypes();
    // The designers' toolkit.
    registry.Register<VNGameplay::Spline>("Spline");
    // Classes that belong together still have a line each: PatternMovement, Pattern and
    // PatternDrawer are three keys, and leaving one out would make that name alone unknown.
    registry.Register<VNGameplay::PatternMovement>("PatternMovement");
    registry.Register<VNGameplay::Pattern>("Pattern");
    registry.Register<VNGameplay::PatternDrawer>("PatternDrawer");
    registry.Register<VNGameplay::SplineDrawer>("SplineDrawer");
    registry.Register<VNGameplay::SplinePlacer>("SplinePlacer");
    registry.Register<VNGameplay::ProjectPaletteManager>("ProjectPaletteManager");
    registry.Register<VNGameplay::RecolourFloor>("RecolourFloor");
    registry.Register<VNGameplay::RandomBallColour>("RandomBallColour");
    registry.Register<VNGameplay::KillMePlease>("KillMePlease");
    registry.Register<VNGameplay::ExecuteOnTrigger>("ExecuteOnTrigger");
    registry.Register<VNGameplay::MatchBoxCollider>("MatchBoxCollider");
    registry.Register<VNGameplay::ConfettiBits>("ConfettiBits");
    registry.Register<VNGameplay::TimerWidget>("TimerWidget");
    registry.Register<VNGameplay::TextWriter>("TextWriter");
    registry.Register<VNGameplay::TouchArea>("TouchArea");
    registry.Register<RaceClock>("RaceClock");
    registry.Register<RaceProgressBar>("RaceProgressBar");
    registry.Register<PlaceReveal>("PlaceReveal");
    registry.Register<NearMissFlash>("NearMissFlash");
    // Places, scores, coins and experience, and their widgets.
    registry.Register<VNGameplay::RankedPlayer>("RankedPlayer");
    // Changing a string here is a change to the content format: files that carry the old name
    // would no longer find the class, so they have to change with it.
    registry.Register<VNGameplay::Ranking>("Ranking");
    registry.Register<VNGameplay::RankingCell>("RankingCell");
    registry.Register<VNGameplay::RankingWidget>("RankingWidget");
    registry.Register<VNGameplay::RealTimeRankingWidget>("RealTimeRankingWidget");
    registry.Register<VNGameplay::ScoreManager>("ScoreManager");
    registry.Register<VNGameplay::ScoreWidget>("ScoreWidget");
    registry.Register<VNGameplay::SimpleBank>("SimpleBank");
    registry.Register<VNGameplay::ResourcesManager>("ResourcesManager");
    registry.Register<VNGameplay::Experience>("Experience");
    registry.Register<VNGameplay::ExperienceManager>("ExperienceManager");
    registry.Register<VNGameplay::CoinWidget>("CoinWidget");
    registry.Register<VNGameplay::ResourcesWidget>("ResourcesWidget");
    registry.Register<VNGameplay::ExperienceWidget>("ExperienceWidget");
    registry.Register<VNGameplay::WidgetSlot>("WidgetSlot");
    registry.Register<RandomAINameManager>("RandomAINameManager");
    registry.Register<RunnerNameTag>("RunnerNameTag");
    registry.Register<RaceLabels>("RaceLabels");
    registry.Register<RaceScoreAwarder>("RaceScoreAwarder");
    registry.Register<RaceRewards>("RaceRewards");
    registry.Register<RewardCountUp>("RewardCountUp");
}
