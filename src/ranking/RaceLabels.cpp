/*
 * Projects the opponents' labels and the player's runner into view coordinates once a frame and
 * moves each label's opacity one step towards shown or hidden. LateUpdate first rebuilds
 * m_viewProjection, which ViewPoint reads, then makes the player's box, and then passes Wanted's
 * answer for each label to Step. The label's own opacity is the only fade state, so a fade
 * reversed halfway carries on from where it stands.
 */
#include "ranking/RaceLabels.h"

#include <algorithm>
#include <cmath>

#include "platform/loop/Engine.h"
#include "platform/object/World.h"
#include "platform/render/TextMesh.h"
#include "race/GameManager.h"
#include "racers/Runner.h"
#include "ranking/RunnerNameTag.h"

glm::vec3 RaceLabels::ViewPoint(glm::vec3 world) const {
    const glm::vec4 clip = m_viewProjection * glm::vec4(world, 1.0f);
    // A point on or behind the camera plane has no usable perspective divide; z = -1 marks it, and
    // callers test z before trusting x and y.
    if (clip.w <= 1e-6f) return {0.5f, 0.5f, -1.0f};
    return {(clip.x / clip.w + 1.0f) * 0.5f, (clip.y / clip.w + 1.0f) * 0.5f, clip.w};
}

bool RaceLabels::Wanted(const engine::TextMesh& label, const PlayerBox& player) const {
    const glm::vec3 at = ViewPoint(label.GetTransform().Position());
    if (at.z <= 0.0f) return false;
    // Tests the label's top edge: a centre at 0.72 reaches 0.74, past 0.735, and hides; 0.71
    // reaches 0.73 and may stay.
    if (at.y + LABEL_HALF_HEIGHT > HUD_FROM) return false;
    if (!player.valid) return true;
    const bool overlaps = at.x + LABEL_HALF_WIDTH > player.x0 && at.x - LABEL_HALF_WIDTH < player.x1 &&
                          at.y + LABEL_HALF_HEIGHT > player.y0 && at.y - LABEL_HALF_HEIGHT < player.y1;
    return !overlaps;
}

void RaceLabels::Step(engine::TextMesh* label, bool wanted, float realDelta) const {
    if (!label) return;
    const float step = realDelta / FADE_SECONDS;
    const float now = label->Opacity();
    label->SetOpacity(wanted ? std::min(1.0f, now + step) : std::max(0.0f, now - step));
}

void RaceLabels::LateUpdate() {
    GameManager* game = GameManager::InstanceIfAny();
    if (!game) return;
    if (!m_camera) m_camera = GetWorld().FindFirstComponent<engine::Camera>();
    const engine::Camera* camera = m_camera.Get();
    if (!camera) return;
    const glm::vec2 screen(engine::Camera::ScreenSize());
    const engine::ViewportRect& rect = camera->Rect();
    const float height = screen.y * rect.height;
    const float aspect = height > 0.0f ? screen.x * rect.width / height : 1.0f;
    m_viewProjection = camera->Projection(aspect) * camera->View();
    const bool racing = game->GameState() == STATE_PLAY;
    PlayerBox player;
    if (const Runner* runner = game->PlayerRunner.Get(); runner && runner->Body()) {
        const glm::vec3 body = ViewPoint(runner->Body()->Position());
        if (body.z > 0.0f) {
            player = {true, body.x - PLAYER_HALF_WIDTH, body.x + PLAYER_HALF_WIDTH, body.y - PLAYER_BELOW,
                      body.y + PLAYER_ABOVE};
        }
    }
    const float realDelta = GetEngine().GetTime().UnscaledDeltaTime();
    for (const auto& opponent : game->AIRacers()) {
        Runner* runner = opponent.Get();
        if (!runner) continue;
        // Unwanted labels are still stepped below, so they fade out rather than freeze at their
        // last opacity.
        const bool shown = racing && !runner->IsThrown();
        engine::TextMesh* place = runner->PlaceLabel();
        Step(place, shown && place && Wanted(*place, player), realDelta);
        const RunnerNameTag* tag = runner->GetComponent<RunnerNameTag>();
        engine::TextMesh* name = tag ? tag->NameLabel() : nullptr;
        Step(name, shown && name && Wanted(*name, player), realDelta);
    }
}
