#pragma once
#include <optional>
#include <ostream>

#include "app/Boot.h"
#include "track/ScenarioManager.h"

namespace lanerush {

struct TrackOptions {
    int level = 0;
    std::optional<VNGameplay::ScenarioManager::Loader> mode;  // empty: the game scene's
    bool json = false;
};

// Builds the level through the real scene loading and writes its chunk names to `out`.
int RunTrack(const CommonOptions& common, const TrackOptions& options, std::ostream& out);

}  // namespace lanerush
