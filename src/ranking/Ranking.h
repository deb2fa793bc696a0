#pragma once
// The ranking: every ranked element of the running game in one process-wide list ordered by
// points, re-sorted at most once per frame (late, after every other component's update) when
// something marked it changed, then announced by RankingChanged.
//
// The list refers to the elements without owning them: an element joins on creation and
// leaves on destruction. Changes that do not mark (a removal, Clear, Init, Reset, ChangeName)
// leave the previous order in place until the next marking change.
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "platform/content/Reflection.h"
#include "progression/ValueEvent.h"

namespace VNGameplay {

class RankedPlayer : public engine::Component {
public:
    const std::string& Name() const { return m_name; }
    int Points() const { return m_points; }
    bool IsLocalPlayer() const { return m_isLocalPlayer; }

    void Init(std::string name, bool isLocalPlayer);
    void ChangeName(std::string name) { m_name = std::move(name); }
    const std::string& GetName() const { return m_name; }
    // Both mark the ranking changed, even when the points stay the same.
    void AddPoints(int points);
    void SetPoints(int points);
    void Reset() { m_points = 0; }

    void Awake() override;
    void OnDestroy() override;
    static void Reflect(engine::Reflector<RankedPlayer>& r);

private:
    int m_points = 0;
    std::string m_name;
    bool m_isLocalPlayer = false;
};

class Ranking : public VNCore::MonoSingleton<Ranking> {
public:
    using BasicDelegate = ValueEvent<>;
    static inline BasicDelegate RankingChanged;

    static const std::vector<RankedPlayer*>& RankedPlayers() { return s_ranking; }
    static void RegisterElement(RankedPlayer* rankedElement);
    static void DeregisterElement(RankedPlayer* rankedElement);
    static void Clear() { s_ranking.clear(); }
    // Marks the live instance; without one the mark is dropped (nothing would sort it).
    static void ScoreChanged();
    static void SendRankingChangedEvent() { RankingChanged.Send(); }

    // Negative puts x first: more points first; then the local player; then names in
    // descending order of the current locale's collation.
    int Compare(const RankedPlayer& x, const RankedPlayer& y) const;
    bool IsMarked() const { return m_scoreChanged; }

    void LateUpdate() override;
    static void Reflect(engine::Reflector<Ranking>&) {}

private:
    static inline std::vector<RankedPlayer*> s_ranking;
    bool m_scoreChanged = false;
};

}  // namespace VNGameplay
