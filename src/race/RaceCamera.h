#pragma once
// RaceCamera: what the race asks of the camera rig it places at a level's start. The rig
// itself stands above the race (presentation/CameraController) and follows the race's events;
// the race knows it only by this face, found on the rig's object like any component.
class ChunkSpline;

class RaceCamera {
public:
    virtual ~RaceCamera() = default;
    // Puts the rig on the start chunk at a relative position, to ride at the player's speed.
    virtual void InitCamera(ChunkSpline* currentSpline, float currentPosition, float speed) = 0;
};
