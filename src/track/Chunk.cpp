/*
 * Places a chunk at the scenario manager's cursor as it comes alive, and flags the watched
 * transforms whenever a chunk appears or goes away.
 */
#include "track/Chunk.h"

#include "platform/object/GameObject.h"
#include "platform/object/World.h"
#include "track/ScenarioManager.h"

namespace VNGameplay {

void Chunk::Awake() {
    // A new chunk above a spline makes it that chunk's (see GameManager::ChunkIndexOf).
    engine::Transform::MarkWatchedChanged();
    // Must come before RegisterChunk, which advances the cursor to where the next chunk begins.
    GetTransform().SetPosition(ScenarioManager::NextChunkPosition());
    ScenarioManager::Instance()->RegisterChunk(*this);
}

void Chunk::OnDestroy() {
    engine::Transform::MarkWatchedChanged();
}

void Chunk::HandleCleanChunks() {
    GetWorld().Destroy(GetGameObject());
}

void Chunk::Reflect(engine::Reflector<Chunk>& r) {
    r.Field("m_endPoint", &Chunk::m_endPoint)
        .Field("m_helperLinesOffset", &Chunk::m_helperLinesOffset)
        .Field("m_drawGizmos", &Chunk::m_drawGizmos);
}

}  // namespace VNGameplay
