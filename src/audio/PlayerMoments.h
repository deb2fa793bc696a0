#pragma once
// What the player did since the last look, read late in the frame off the player's runner and
// the opponents: the sound and the haptic cues share it, so no race code knows about either.
class GameManager;

namespace VNAudio {

class PlayerMoments {
public:
    struct Seen {
        bool laneChangeStarted = false;
        bool towardsRight = false;    // the lane a started change goes to
        bool opponentThrown = false;  // one or more since the last look
    };
    // Null or no player: nothing seen, and the next race starts from a clean slate.
    Seen Look(const GameManager* game);
    void Reset();

private:
    bool m_wasChangingLanes = false;
    int m_thrownSeen = 0;
};

}  // namespace VNAudio
