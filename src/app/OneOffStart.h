#pragma once
// What `sim` and `play` share to start on a race off the player's path: the day's daily race
// (--daily) or a race sent as a code (--code), set on the game manager before it wakes, and
// the tutorial's lessons as the sent race had them.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "app/ScratchDataDir.h"
#include "platform/scene/SceneManager.h"
#include "race/ShareCode.h"

class GameManager;

namespace lanerush {

// A watched replay runs in a data folder of its own (ScratchDataDir): a replay is nobody's progress.
inline constexpr const char* REPLAY_FOLDER_PREFIX = "lanerush-replay-";

struct OneOffStart {
    std::optional<int64_t> dailyDay;
    std::optional<SharedRace> replay;
};

// Stores the sent race's lessons (before the game scene is requested).
void StoreReplayLessons(const SharedRace& replay);
// The scene's objects bound, not awake: the game manager gets the one-off race (a sent race
// only when the table has its level) and `withManager` is called on it.
engine::SceneManager::BeforeAwake StartOneOff(const OneOffStart& start, std::function<void(GameManager&)> withManager);
// Whether the game starts on the sent race's level (false: the table has no such level).
bool StartsOnReplay(const GameManager& game, const SharedRace& replay);
// The replayed race's level is built as a new level's, under the start screen; a race that
// began as a retry goes straight to the countdown, as the retry's build did.
void ShowReplayStart(const SharedRace& replay);

// The sent race's taps that its race heard, in its frames. Under the start screen only taps
// after the start press count: a code written before a tap anywhere started the race may hold
// taps from the start screen, which started nothing then and would start the race early now.
std::vector<int> RaceTapsOf(const SharedRace& replay);

// A watched sent race's taps and start press, as frame numbers: they count from the frame its
// level is built.
struct ReplayFrames {
    std::vector<int> taps, presses;
    int builtFrame = -1;  // -1 until the level is built
    // For the game manager's OnLevelBuilt: the first build fills the frames and puts up the
    // replay's start; later builds change nothing.
    void LevelBuilt(const SharedRace& replay);
};

}  // namespace lanerush
