/*
 * Fills the global component registry with the toolkit's types, pairing each class with a text
 * name equal to its class name without the namespace. The function keeps no state of its own; its
 * whole effect is on the registry. Adding a type takes both its header above and a Register call
 * below.
 */
#include "framework/ToolkitTypes.h"

#include "framework/spline/PatternMovement.h"
#include "framework/spline/Spline.h"
#include "framework/spline/SplineDrawer.h"
#include "platform/content/ComponentRegistry.h"
#include "presentation/Palettes.h"
#include "presentation/SceneBehaviours.h"
#include "ui/RaceClock.h"
#include "ui/UIUtilities.h"

void RegisterToolkitTypes() {
    auto& registry = engine::ComponentRegistry::Global();
    // The compiler checks the class but not the text, so a misspelt name still builds, and
    // renaming a class leaves its registered name as it was.
    registry.Register<VNGameplay::Spline>("Spline");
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
}
