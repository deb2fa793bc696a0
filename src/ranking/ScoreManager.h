#pragma once
// The score keeper: the score of the game in progress, the best score ever (stored as
// StoredKeys::BEST_SCORE + placement) and the best of this run, per placement, a name that keeps
// independent score tables apart. Whoever plays feeds it points; the score widget on the
// result screen records the result.
#include <map>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "core/StoredKeys.h"
#include "platform/content/OperationCall.h"
#include "platform/object/Component.h"
#include "platform/ui/Graphics.h"
#include "progression/ValueEvent.h"

namespace VNGameplay {

class ScoreManager : public VNCore::MonoSingleton<ScoreManager> {
public:
    static constexpr const char* DEFAULT = StoredKeys::DEFAULT_PLACEMENT;
    static constexpr const char* BEST_SCORE = StoredKeys::BEST_SCORE;
    using IntDelegate = ValueEvent<int>;
    using BasicDelegate = ValueEvent<>;
    static inline IntDelegate ScoreChanged;
    static inline BasicDelegate PlacementChanged;

    int Score() const { return m_score; }
    int BestScore() const { return m_bestScore; }
    int BestSessionScore() const { return m_bestSessionScore; }
    const std::string& Placement() const { return m_scorePlacement; }

    void InternalInit();
    void ChangePlacement(const std::string& newPlacement);
    void AddScore(int addScore);
    void SetScore(int newScore);
    // Records the result (a strictly greater score is a new best) and starts a new score at 0.
    void UpdateScores();
    // Stores the current score as the placement's best when it beats the stored one, at once
    // (a player who quits on the result screen keeps it), while BestScore() still answers with
    // the best before this race until UpdateScores, so the result screen marks the new best.
    // Without `save` it waits for the caller's save point.
    void StoreBest(bool save);
    // The current placement's best in memory (also for null), another's from the store.
    int GetBestScore(const std::string* placement) const;
    static void SendScoreChangedEvent(int newValue) { ScoreChanged.Send(newValue); }
    static void SendPlacementChangedChangedEvent() { PlacementChanged.Send(); }

    static void Reflect(engine::Reflector<ScoreManager>&) {}

protected:
    void Init() override { InternalInit(); }

private:
    int m_score = 0;
    int m_bestScore = 0;
    int m_storedBest = 0;   // what the store holds for the placement: m_bestScore, or a newer best
    std::string m_bestKey;  // the placement's row, made once so the finish frame allocates nothing
    int m_bestSessionScore = 0;
    std::string m_scorePlacement = DEFAULT;
    std::map<std::string, int> m_sessionScoreSave;
};

class ScoreWidget : public engine::Component {
public:
    enum class TYPE { START = 0, GAME = 1, GAMEOVER = 2 };

    void InternalInit();
    void StartAsStartScreen();
    void StartAsGameScreen() { StartAsStartScreen(); }
    void StartAsGameOverScreen();
    void SetScore(int value) const { Write(m_score, value); }
    void SetBestScore(int value) const { Write(m_bestScore, value); }
    void SetSessionScore(int value) const { Write(m_sessionBestScore, value); }
    void HandleScoreChanged(int newScore) { SetScore(newScore); }
    void HandlePlacementChanged() { InternalInit(); }

    void Start() override;
    void OnEnable() override;
    void OnDestroy() override;
    static void Reflect(engine::Reflector<ScoreWidget>& r);

private:
    void Write(const engine::Ref<engine::Text>& label, int value) const;
    // "NewRecord" of the sound list, as a forced sound effect on the effects channel.
    static void PlayNewRecordSound();

    TYPE m_where = TYPE::START;
    engine::Ref<engine::Text> m_score;
    engine::Ref<engine::Text> m_bestScore;
    engine::Ref<engine::Text> m_sessionBestScore;
    std::string m_suffix;
    engine::Ref<engine::GameObject> m_bestTag;
    engine::Ref<engine::GameObject> m_dailyBestTag;
    std::vector<engine::Ref<engine::GameObject>> m_toDisableOnBest;
    std::vector<engine::Ref<engine::GameObject>> m_toDisableOnSessionBest;
    bool m_useUpdatedRecords = false;
    // Further calls on a new best, after the new-record sound (an effect, an animation).
    std::vector<engine::OperationCall> m_onNewRecord;
    bool m_started = false;
};

}  // namespace VNGameplay

template <>
struct engine::EnumTraits<VNGameplay::ScoreWidget::TYPE> {
    static std::span<const std::pair<std::string_view, VNGameplay::ScoreWidget::TYPE>> Entries() {
        using T = VNGameplay::ScoreWidget::TYPE;
        static constexpr std::pair<std::string_view, T> entries[] = {
            {"START", T::START}, {"GAME", T::GAME}, {"GAMEOVER", T::GAMEOVER}};
        return entries;
    }
};
