#pragma once
// Chunk: the root component of every chunk scene. When its scene comes alive it moves to
// the scenario manager's placement cursor and registers, which files it under the level
// being loaded and advances the cursor by its end point.
#include <glm/glm.hpp>

#include "platform/content/Reflection.h"
#include "platform/object/Component.h"

namespace VNGameplay {

class Chunk : public engine::Component {
public:
    // Offset from the chunk's position to where the next chunk begins (added unrotated).
    const glm::vec3& EndPoint() const { return m_endPoint; }
    void HandleCleanChunks();

    void Awake() override;
    // The game manager keeps the track's length table by chunk (see Transform::Watch).
    void OnDestroy() override;
    static void Reflect(engine::Reflector<Chunk>& r);

private:
    glm::vec3 m_endPoint{0.0f};
    // Editor guides only; no effect on play.
    glm::vec3 m_helperLinesOffset{0.0f};
    bool m_drawGizmos = true;
};

}  // namespace VNGameplay
