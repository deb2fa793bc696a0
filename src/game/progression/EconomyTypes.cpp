/*
 * Adds the score, ranking, bank, experience and naming components to the same global registry that
 * RegisterToolkitTypes fills. Both functions write into one set of names, so a name chosen here
 * should not repeat one used there. Managers and the widgets that show their values are registered
 * side by side, each by its own call.
 */
#include "progression/EconomyTypes.h"

#include "platform/content/ComponentRegistry.h"
#include "progression/CounterWidgets.h"
#include "progression/Experience.h"
#include "progression/RaceRewards.h"
#include "progression/ResourcesManager.h"
#include "progression/SimpleBank.h"
#include "progression/WidgetSlot.h"
#include "racers/RandomAINameManager.h"
#include "racers/RunnerNameTag.h"
#include "ranking/RaceScoreAwarder.h"
#include "ranking/Ranking.h"
#include "ranking/RankingWidgets.h"
#include "ranking/ScoreManager.h"

void RegisterEconomyTypes() {
    // The reference matters: without it the calls below would not act on the shared registry
    // itself.
    auto& registry = engine::ComponentRegistry::Global();
    registry.Register<VNGameplay::RankedPlayer>("RankedPlayer");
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
    // From here on the classes sit in the global namespace, unlike the VNGameplay ones above. The
    // text names carry no namespace in either group, so two classes that differ only by namespace
    // would end up with the same name.
    registry.Register<RandomAINameManager>("RandomAINameManager");
    registry.Register<RunnerNameTag>("RunnerNameTag");
    registry.Register<RaceScoreAwarder>("RaceScoreAwarder");
    registry.Register<RaceRewards>("RaceRewards");
    registry.Register<RewardCountUp>("RewardCountUp");
}
