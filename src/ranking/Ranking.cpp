#include "ranking/Ranking.h"

#include <algorithm>
#include <locale>

#include "ranking/NameOrder.h"

namespace VNGameplay {

void RankedPlayer::Reflect(engine::Reflector<RankedPlayer>& r) {
    r.Field("m_name", &RankedPlayer::m_name).Field("m_isLocalPlayer", &RankedPlayer::m_isLocalPlayer);
}

void RankedPlayer::Awake() {
    Ranking::RegisterElement(this);
}
void RankedPlayer::OnDestroy() {
    Ranking::DeregisterElement(this);
}

void RankedPlayer::Init(std::string name, bool isLocalPlayer) {
    m_name = std::move(name);
    m_isLocalPlayer = isLocalPlayer;
    m_points = 0;
}

void RankedPlayer::AddPoints(int points) {
    // Two's-complement wrap, as a 32-bit counter does.
    m_points = static_cast<int>(static_cast<uint32_t>(m_points) + static_cast<uint32_t>(points));
    Ranking::ScoreChanged();
}

void RankedPlayer::SetPoints(int points) {
    m_points = points;
    Ranking::ScoreChanged();
}

void Ranking::RegisterElement(RankedPlayer* rankedElement) {
    // A repeated registration changes nothing: a second entry for the same element would show it
    // twice and would outlive it, since deregistering erases one entry.
    if (!rankedElement || std::find(s_ranking.begin(), s_ranking.end(), rankedElement) != s_ranking.end()) return;
    s_ranking.push_back(rankedElement);
    ScoreChanged();
}

void Ranking::DeregisterElement(RankedPlayer* rankedElement) {
    auto it = std::find(s_ranking.begin(), s_ranking.end(), rankedElement);
    if (it != s_ranking.end()) s_ranking.erase(it);
}

void Ranking::ScoreChanged() {
    if (Ranking* ranking = InstanceIfAny()) ranking->m_scoreChanged = true;
}

int Ranking::Compare(const RankedPlayer& x, const RankedPlayer& y) const {
    if (x.Points() > y.Points()) return -1;
    if (x.Points() < y.Points()) return 1;
    if (&x == &y) return 0;
    // Two local elements with equal points fall through to their names: "each first against
    // the other" is no order at all, and a sort handed one may run off the list's end.
    if (x.IsLocalPlayer() != y.IsLocalPlayer()) return x.IsLocalPlayer() ? -1 : 1;
    // Descending, in the reader's order of names rather than their bytes'.
    return CompareNames(y.Name(), x.Name());
}

void Ranking::LateUpdate() {
    if (!m_scoreChanged) return;
    std::sort(s_ranking.begin(), s_ranking.end(),
              [this](const RankedPlayer* x, const RankedPlayer* y) { return Compare(*x, *y) < 0; });
    SendRankingChangedEvent();
    m_scoreChanged = false;
}

}  // namespace VNGameplay
