#pragma once
// RaceView: the race as its runners see it: its state, the opponents a runner compares its
// place with, how far each runner has come. The race's manager (race/GameManager) is the one
// there is; it stands above the runners, which find it through Current().
#include <vector>

#include "platform/object/Ref.h"
#include "racers/GameStates.h"

class Runner;

class RaceView {
public:
    using RunnerList = std::vector<engine::Ref<Runner>>;

    virtual ~RaceView() = default;

    virtual GameStates GameState() const = 0;
    virtual const RunnerList& AIRacers() const = 0;
    virtual float GetRunnerDistanceOnTrack(const Runner& runner) const = 0;
    // The player's runner while it lives, else null.
    virtual Runner* GetPlayerRunner() const = 0;
    // A tutorial prompt holds the race.
    virtual bool IsFTUEActive() const = 0;

    // The race of this run, null while there is none.
    static RaceView* Current() { return s_find ? s_find() : nullptr; }
    // The race's manager says how to find it when it first sets up.
    static void SetFinder(RaceView* (*find)()) { s_find = find; }

private:
    static inline RaceView* (*s_find)() = nullptr;
};
