#include "ui/RaceProgressBar.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "platform/spline/TrackSpline.h"
#include "race/GameManager.h"
#include "racers/Runner.h"
#include "racers/TriggerVolumes.h"
#include "track/ChunkSpline.h"

namespace {
// Samples along the finish chunk when looking for the point nearest the line: ample for a chunk
// a few tens of metres long, and done once a race.
constexpr int FINISH_SAMPLES = 128;
}  // namespace

float RaceProgressBar::Fraction(float start, float finish, float distance) {
    const float span = finish - start;
    if (!(span > 0.0f) || !std::isfinite(distance)) return 0.0f;
    return std::clamp((distance - start) / span, 0.0f, 1.0f);
}

float RaceProgressBar::FinishDistance(const GameManager& game) {
    const FinishLine* line = game.GetWorld().FindFirstComponent<FinishLine>();
    const ChunkSpline* chunk = line ? line->GetGameObject().GetComponentInParent<ChunkSpline>() : nullptr;
    const engine::TrackSpline* spline = chunk ? chunk->Spline() : nullptr;
    if (!spline) return game.GetTotalTrackLength();
    const glm::vec3 at = line->GetTransform().Position();
    double nearest = 0.0;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i <= FINISH_SAMPLES; ++i) {
        const double percent = static_cast<double>(i) / FINISH_SAMPLES;
        const glm::vec3 d = spline->EvaluatePosition(percent) - at;
        const float squared = d.x * d.x + d.z * d.z;
        if (squared < best) best = squared, nearest = percent;
    }
    return game.GetDistanceOnTrack(*spline, static_cast<float>(nearest));
}

void RaceProgressBar::Awake() {
    if (m_fill) m_fill->SetFillAmount(0.0f);
}

void RaceProgressBar::Update() {
    if (!m_fill) return;
    const GameManager* game = GameManager::InstanceIfAny();
    const Runner* player = game ? game->PlayerRunner.Get() : nullptr;
    if (!player) return;
    if (m_start < 0.0f) {
        m_start = game->GetRunnerDistanceOnTrack(*player);
        m_finish = FinishDistance(*game);
    }
    const float fraction =
        player->HasFinishedRace() ? 1.0f : Fraction(m_start, m_finish, game->GetRunnerDistanceOnTrack(*player));
    // Never backwards: a thrown runner's body may slide back a little along the track.
    m_fill->SetFillAmount(std::max(fraction, m_fill->FillAmount()));
}
