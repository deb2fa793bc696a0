#include "ranking/RunnerNameTag.h"

#include <cmath>

#include "race/GameManager.h"
#include "racers/RandomAINameManager.h"
#include "racers/Runner.h"

void RunnerNameTag::Reflect(engine::Reflector<RunnerNameTag>& r) {
    r.Field("m_runner", &RunnerNameTag::m_runner)
        .Field("m_rankedPlayer", &RunnerNameTag::m_rankedPlayer)
        .Field("m_nameText", &RunnerNameTag::m_nameText)
        .Field("m_playerName", &RunnerNameTag::m_playerName);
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
    GameManager* game = GameManager::InstanceIfAny();
    if (!game || !m_rankedPlayer) return;
    int covered = static_cast<int>(std::floor(game->GetRunnerDistanceOnTrack(*m_runner)));
    if (covered != m_rankedPlayer->Points()) m_rankedPlayer->SetPoints(covered);
}
