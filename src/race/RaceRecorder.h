#pragma once
// RaceRecorder: writes down the race being run as a race code can hold it (ShareCode), so the
// player can send it once it is over: where the generator stood when the level's build began,
// the frame the start was pressed (the start button, or a tap anywhere off the start screen's
// buttons), the lessons already learnt, and the frame of every later tap that went to no
// button, all counted from the frame the level was built. It stops at the
// race's end (the finish or the crash); the code then stays until the next level is built.
//
// What it reads is what the race reads (the frame's controls), so a code it makes replays the
// race exactly in `sim --code` and `play --code`.
#include <string>

#include "core/MonoSingleton.h"
#include "platform/content/Reflection.h"
#include "race/ShareCode.h"

class RaceRecorder : public VNCore::MonoSingleton<RaceRecorder> {
public:
    // The level's build began (before its track drew a number) and ended.
    void BuildBegan();
    void LevelBuilt(bool fromStartScreen);
    // The start screen started the race (its button, or a tap off its buttons).
    void StartPressed();
    void Update() override;
    // The race so far (or, once it is over, the whole race).
    const SharedRace& Race() const { return m_race; }
    bool IsOver() const { return m_over; }
    // The race's code; empty before a level was built.
    std::string Code() const;
    // The tutorial lessons the store holds, as a code's bits; and a code's bits put back.
    static uint8_t StoredLessons();
    static void StoreLessons(uint8_t lessons);
    // Frames since the race's level was built (what the code's frames count).
    int FramesSinceBuild() const { return FrameInRace(); }

    void GameplayEvents_LevelComplete() { m_over = true; }
    void GameplayEvents_GameOver() { m_over = true; }
    void GameplayEvents_RaceCountdownEvent();
    static void Reflect(engine::Reflector<RaceRecorder>&) {}

protected:
    void Init() override;
    void OnDestroy() override;

private:
    int FrameInRace() const;
    SharedRace m_race;
    SharedRace m_building;  // the generator's place while the next level builds
    int m_builtFrame = -1;
    bool m_fromStartScreen = true;
    bool m_over = false;
};
