#pragma once
// RunnerNameTag: gives a runner its name and its entry in the ranking. Opponents take the next
// name from RandomAINameManager and show it over their heads beside the place label; the
// player is entered under m_playerName as the local element. Ranking points are the whole
// world units the runner has covered along the track, so the ranking follows the race order.
#include <string>

#include "platform/object/Component.h"
#include "platform/render/TextMesh.h"
#include "ranking/Ranking.h"

class Runner;

class RunnerNameTag : public engine::Component {
public:
    const std::string& DisplayName() const { return m_name; }
    engine::TextMesh* NameLabel() const { return m_nameText.Get(); }

    void Start() override;
    void Update() override;
    static void Reflect(engine::Reflector<RunnerNameTag>& r);

private:
    engine::Ref<Runner> m_runner;
    engine::Ref<VNGameplay::RankedPlayer> m_rankedPlayer;
    engine::Ref<engine::TextMesh> m_nameText;
    std::string m_playerName = "YOU";
    std::string m_name;
};
