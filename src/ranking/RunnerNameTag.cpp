#include "ranking/RunnerNameTag.h"

#include <algorithm>
#include <cmath>

#include "core/GameplayEvents.h"
#include "race/GameManager.h"
#include "racers/RandomAINameManager.h"
#include "racers/Runner.h"

void RunnerNameTag::Reflect(engine::Reflector<RunnerNameTag>& r) {
    r.Field("m_runner", &RunnerNameTag::m_runner)
        .Field("m_rankedPlayer", &RunnerNameTag::m_rankedPlayer)
        .Field("m_nameText", &RunnerNameTag::m_nameText)
        .Field("m_playerName", &RunnerNameTag::m_playerName);
}

void RunnerNameTag::Awake() {
    GameplayEvents::UpdatePlaceEvent.Subscribe(
        BasicDelegate::Of<&RunnerNameTag::GameplayEvents_UpdatePlaceEvent>(this));
}

void RunnerNameTag::OnDestroy() {
    GameplayEvents::UpdatePlaceEvent.Unsubscribe(
        BasicDelegate::Of<&RunnerNameTag::GameplayEvents_UpdatePlaceEvent>(this));
}

// Start, not Awake: the game manager says whose runner it is only after building it.
void RunnerNameTag::Start() {
    if (!m_runner) return;
    const bool player = m_runner->IsPlayer();
    if (player) {
        m_name = m_playerName;
    } else if (RandomAINameManager* names = RandomAINameManager::Instance()) {
        m_name = names->GetRandomName();
    }
    if (m_nameText) {
        m_nameText->SetText(player ? std::string() : m_name);
        m_nameText->GetGameObject().SetActive(!player);
    }
    if (m_rankedPlayer) m_rankedPlayer->Init(m_name, player);
}

void RunnerNameTag::Update() {
    if (!m_runner) return;
    if (m_nameText && m_runner->IsThrown() && m_nameText->GetGameObject().ActiveSelf())
        m_nameText->GetGameObject().SetActive(false);
    if (!m_runner->IsPlayer()) return;
    if (const RaceView* race = RaceView::Current()) WriteStandings(*race);
}

// Sent inside the player's place change, before the frame's ranking is sorted.
void RunnerNameTag::GameplayEvents_UpdatePlaceEvent() {
    if (!m_runner || !m_runner->IsPlayer()) return;
    if (const RaceView* race = RaceView::Current()) WriteStandings(*race);
}

int RunnerNameTag::StandingPoints(int metres, int playerMetres, bool countedAhead) {
    // Equal points rank the player first, so a runner ahead needs strictly more.
    return countedAhead ? std::max(metres, playerMetres + 1) : std::min(metres, playerMetres);
}

void RunnerNameTag::WriteStandings(const RaceView& race) {
    const Runner* player = race.GetPlayerRunner();
    if (!player) return;
    auto metres = [&](const Runner& r) { return static_cast<int>(std::floor(race.GetRunnerDistanceOnTrack(r))); };
    const int playerMetres = metres(*player);
    if (auto* tag = player->GetComponent<RunnerNameTag>()) tag->WritePoints(playerMetres);
    // The race counts the player's place against the opponents in their list's order (the one
    // a place ahead is the next to pass), so the first CurrentPlace - 1 of them are ahead. The
    // opponents' own place labels follow the same count.
    const auto& opponents = race.AIRacers();
    const size_t ahead = static_cast<size_t>(std::max(player->CurrentPlace() - 1, 0));
    for (size_t i = 0; i < opponents.size(); ++i) {
        const Runner* opponent = opponents[i].Get();
        if (!opponent) continue;
        if (auto* tag = opponent->GetComponent<RunnerNameTag>())
            tag->WritePoints(StandingPoints(metres(*opponent), playerMetres, i < ahead));
    }
}

void RunnerNameTag::WritePoints(int points) {
    if (m_rankedPlayer && points != m_rankedPlayer->Points()) m_rankedPlayer->SetPoints(points);
}
