#pragma once
#include <memory>
#include <optional>
#include <ostream>

#include "app/Boot.h"
#include "track/ScenarioManager.h"

namespace lanerush {

struct TrackOptions {
    int level = 0;
    std::optional<VNGameplay::ScenarioManager::Loader> mode;  // empty: the game scene's
    bool json = false;
    // Only the chunks are wanted (the plain listing): the build makes no runner or obstacle.
    bool chunksOnly = false;
};

// A level built through the real scene loading, over a scratch store of its own (building a
// level never changes the player's progress).
struct BuiltLevel {
    struct Scratch;
    BuiltLevel();
    BuiltLevel(BuiltLevel&&) = default;
    ~BuiltLevel();
    std::unique_ptr<Scratch> scratch;
    std::unique_ptr<engine::Engine> engine;
};
BuiltLevel BuildLevel(const CommonOptions& common, const TrackOptions& options);

// Builds the level through the real scene loading and writes its chunk names to `out`.
int RunTrack(const CommonOptions& common, const TrackOptions& options, std::ostream& out);

}  // namespace lanerush
