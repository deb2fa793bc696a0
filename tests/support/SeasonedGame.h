#pragma once
// The real game booted headless for a returning player, to be raced by the autopilot as in
// `sim --autoplay`: on a chosen level, with the tutorial's lessons learnt so no prompt holds
// the race.
#include <filesystem>
#include <memory>

#include "app/Boot.h"
#include "platform/loop/Engine.h"
#include "platform/store/KeyValueStore.h"

namespace testsupport {

inline std::unique_ptr<engine::Engine> BootSeasonedGame(const std::filesystem::path& dataDir, int level) {
    lanerush::CommonOptions options;
    options.contentDir = LANERUSH_TEST_CONTENT_DIR;
    options.dataDir = dataDir;
    auto prepare = [level](engine::Engine& e) {
        e.GetStore().SetInt("CurrentLevel", level);
        for (const char* key : {"ChangedLanes", "AvoidedObstacles", "BumpedAI"}) e.GetStore().SetInt(key, 1);
    };
    return lanerush::BootGame(options, true, prepare, nullptr);
}

}  // namespace testsupport
