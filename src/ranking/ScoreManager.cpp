/*
 * Keeps the running score against two bests per placement, one in the stored values and one in
 * memory, and fills the labels and tags that show them. A widget subscribes in Start and picks its
 * fill by m_where; a GAME widget then follows ScoreChanged, and a started widget fills again on
 * PlacementChanged. The game-over fill also changes state: it compares the result with the old
 * bests, then has the keeper record it and go back to 0.
 */
#include "ranking/ScoreManager.h"

#include "audio/AudioManager.h"
#include "core/Tessary.h"

namespace VNGameplay {

void ScoreManager::InternalInit() {
    m_score = 0;
    auto it = m_sessionScoreSave.find(m_scorePlacement);
    m_bestSessionScore = it != m_sessionScoreSave.end() ? it->second : 0;
    m_bestScore = VNCore::Varnel::GetInt(BEST_SCORE, 0, m_scorePlacement);
    // StoreBest can move m_storedBest ahead of m_bestScore; until then the two are equal.
    m_storedBest = m_bestScore;
    m_bestKey = std::string(BEST_SCORE) + m_scorePlacement;
}

void ScoreManager::ChangePlacement(const std::string& newPlacement) {
    if (newPlacement == m_scorePlacement) return;
    m_scorePlacement = newPlacement;
    // Reload before sending the event, since widgets answer it by reading the bests. The score
    // restarts at 0 here without a ScoreChanged.
    InternalInit();
    SendPlacementChangedChangedEvent();
}

void ScoreManager::AddScore(int addScore) {
    // Adding as unsigned makes an overflow wrap instead of being undefined: 2147483647 plus 1
    // gives -2147483648. Unlike SetScore, this sends the event even when the score stays the same.
    m_score = static_cast<int>(static_cast<uint32_t>(m_score) + static_cast<uint32_t>(addScore));
    SendScoreChangedEvent(m_score);
}

void ScoreManager::SetScore(int newScore) {
    if (newScore == m_score) return;
    m_score = newScore;
    SendScoreChangedEvent(m_score);
}

void ScoreManager::StoreBest(bool save) {
    // Compared with m_storedBest, so a second call with the same score writes nothing. With 100
    // stored and a score of 120, 120 is written while m_bestScore stays 100.
    if (m_storedBest >= m_score) return;
    m_storedBest = m_score;
    VNCore::Varnel::SetInt(m_bestKey, m_storedBest);
    if (save) VNCore::Varnel::Save();
}

void ScoreManager::UpdateScores() {
    // Tests m_bestScore, which still lags when StoreBest has already run for this score; the call
    // below then returns at once.
    if (m_bestScore < m_score) {
        m_bestScore = m_score;
        StoreBest(true);
    }
    if (m_bestSessionScore < m_score) {
        m_bestSessionScore = m_score;
        m_sessionScoreSave[m_scorePlacement] = m_score;
    }
    // No ScoreChanged goes out for this reset, so labels keep the result they show.
    m_score = 0;
}

int ScoreManager::GetBestScore(const std::string* placement) const {
    // Null is tested before it is dereferenced. The current placement is answered from memory
    // because the store may already hold the newer best.
    if (!placement || *placement == m_scorePlacement) return m_bestScore;
    return VNCore::Varnel::GetInt(BEST_SCORE, 0, *placement);
}

void ScoreWidget::Reflect(engine::Reflector<ScoreWidget>& r) {
    r.Field("m_where", &ScoreWidget::m_where)
        .Field("m_score", &ScoreWidget::m_score)
        .Field("m_bestScore", &ScoreWidget::m_bestScore)
        .Field("m_sessionBestScore", &ScoreWidget::m_sessionBestScore)
        .Field("m_suffix", &ScoreWidget::m_suffix)
        .Field("m_bestTag", &ScoreWidget::m_bestTag)
        .Field("m_dailyBestTag", &ScoreWidget::m_dailyBestTag)
        .Field("m_toDisableOnBest", &ScoreWidget::m_toDisableOnBest)
        .Field("m_toDisableOnSessionBest", &ScoreWidget::m_toDisableOnSessionBest)
        .Field("m_useUpdatedRecords", &ScoreWidget::m_useUpdatedRecords)
        .Field("m_onNewRecord", &ScoreWidget::m_onNewRecord);
}

void ScoreWidget::Start() {
    if (m_where == TYPE::GAME)
        ScoreManager::ScoreChanged.Subscribe(ScoreManager::IntDelegate::Of<&ScoreWidget::HandleScoreChanged>(this));
    ScoreManager::PlacementChanged.Subscribe(
        ScoreManager::BasicDelegate::Of<&ScoreWidget::HandlePlacementChanged>(this));
    InternalInit();
    m_started = true;
}

void ScoreWidget::OnEnable() {
    // Before Start has run, the first fill is left to it. This matters for a GAMEOVER widget,
    // whose fill records the result and resets the score.
    if (m_started) InternalInit();
}

void ScoreWidget::OnDestroy() {
    // A widget that never started has subscribed to nothing.
    if (!m_started) return;
    if (m_where == TYPE::GAME)
        ScoreManager::ScoreChanged.Unsubscribe(ScoreManager::IntDelegate::Of<&ScoreWidget::HandleScoreChanged>(this));
    ScoreManager::PlacementChanged.Unsubscribe(
        ScoreManager::BasicDelegate::Of<&ScoreWidget::HandlePlacementChanged>(this));
}

void ScoreWidget::Write(const engine::Ref<engine::Text>& label, int value) const {
    if (label) label->text = std::to_string(value) + m_suffix;
}

void ScoreWidget::InternalInit() {
    switch (m_where) {
        case TYPE::START:
            StartAsStartScreen();
            break;
        case TYPE::GAME:
            StartAsGameScreen();
            break;
        case TYPE::GAMEOVER:
            StartAsGameOverScreen();
            break;
    }
}

void ScoreWidget::StartAsStartScreen() {
    ScoreManager* keeper = ScoreManager::Instance();
    if (!keeper) return;
    // Shows 0 whatever the keeper holds; in a game, the label changes with the next ScoreChanged.
    SetScore(0);
    SetBestScore(keeper->BestScore());
    SetSessionScore(keeper->BestSessionScore());
}

void ScoreWidget::PlayNewRecordSound() {
    VNCore::Tessary::AudioAccess* audio = VNCore::Tessary::Instance().Audio();
    if (!audio) return;
    const VNAudio::AudioSoundList* list = audio->SoundList();
    // A sound list without the clip plays nothing.
    if (!list || !list->NewRecord.HasClip()) return;
    // A one-shot, so the channel's volume stays the cues' own (see TextWriter::PlayTalkSound).
    audio->PlayOneShotSFX(list->NewRecord, 1.0f, VNAudio::AudioManager::CHANNEL_SFX, 1.0f);
}

void ScoreWidget::StartAsGameOverScreen() {
    ScoreManager* keeper = ScoreManager::Instance();
    if (!keeper) return;
    // Copied first, because UpdateScores raises both bests and zeroes the score; the tests and
    // labels below need the values from before it.
    const int s = keeper->Score();
    const int b = keeper->BestScore();
    const int t = keeper->BestSessionScore();
    // A record needs an earlier best to beat: a first game sets the best without a fanfare,
    // and with nothing to compare it with shows no best either.
    const bool firstGame = b <= 0;
    const bool newBest = s > b && !firstGame;
    if (m_bestTag) m_bestTag->SetActive(newBest);
    if (newBest) {
        PlayNewRecordSound();
        engine::InvokeAll(m_onNewRecord);
    }
    // Beats this run's best but not the all-time one. With s = 60, b = 100 and t = 40 this tag
    // shows and the best tag does not; with s = 120 it is the other way round.
    if (m_dailyBestTag) m_dailyBestTag->SetActive(t < s && s <= b);
    for (const auto& o : m_toDisableOnBest)
        if (o) o->SetActive(s <= b && !firstGame);
    for (const auto& o : m_toDisableOnSessionBest)
        if (o) o->SetActive(s <= t);
    if (m_useUpdatedRecords) keeper->UpdateScores();
    SetScore(s);
    SetBestScore(b);
    SetSessionScore(t);
    if (!m_useUpdatedRecords) keeper->UpdateScores();
}

}  // namespace VNGameplay
