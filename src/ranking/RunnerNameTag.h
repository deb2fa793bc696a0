#pragma once
// RunnerNameTag: gives a runner its name and its entry in the ranking. Opponents take the next
// name from RandomAINameManager and show it over their heads beside the place label; the
// player is entered under m_playerName as the local element. Ranking points are the whole
// world units the runner has covered along the track, so the ranking follows the race order.
//
// The ranking and the place the race counts for the player (Runner::CurrentPlace, the place
// label on the gameplay screen) are one tally: the player's tag writes every runner's points in
// one pass, each frame and again the moment the player's place changes, so the ranking's sort
// late in that frame stands the player exactly where the race counts it. A runner's metres give
// way only where the two would disagree: an opponent the race still counts ahead of the player
// shows at least a metre more than the player, one counted behind no more than the player.
#include <string>

#include "platform/object/Component.h"
#include "platform/render/TextMesh.h"
#include "ranking/Ranking.h"

class RaceView;
class Runner;

class RunnerNameTag : public engine::Component {
public:
    const std::string& DisplayName() const { return m_name; }
    engine::TextMesh* NameLabel() const { return m_nameText.Get(); }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void GameplayEvents_UpdatePlaceEvent();
    static void Reflect(engine::Reflector<RunnerNameTag>& r);

    // The points one runner shows, given its metres, the player's metres, and whether the race
    // counts it ahead of the player.
    static int StandingPoints(int metres, int playerMetres, bool countedAhead);

private:
    // Writes every runner's points from the race as it stands now.
    static void WriteStandings(const RaceView& race);
    void WritePoints(int points);

    engine::Ref<Runner> m_runner;
    engine::Ref<VNGameplay::RankedPlayer> m_rankedPlayer;
    engine::Ref<engine::TextMesh> m_nameText;
    std::string m_playerName = "YOU";
    std::string m_name;
};
