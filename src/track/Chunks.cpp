/*
 * Supplies the tables of chunk names and sizes from which levels are put together. Each table is a
 * function-local static, built on the first call and then returned by reference, so callers share
 * one unchanging copy. AllChunkNames flattens the difficulty table into a list without repeats.
 */
#include "track/Chunks.h"

#include <algorithm>
#include <cstdio>

namespace {
// Numbers run from 1 and are padded to two digits: prefix "B" with count 3 gives B01, B02, B03.
std::vector<std::string> Numbered(const char* prefix, int count) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        char buffer[16];
        // Text beyond 15 characters is cut off, so prefixes have to stay short.
        std::snprintf(buffer, sizeof buffer, "%s%02d", prefix, i);
        names.emplace_back(buffer);
    }
    return names;
}
}  // namespace

const std::array<std::vector<std::string>, 5>& Chunks::ChunksByDifficulty() {
    static const std::array<std::vector<std::string>, 5> table = [] {
        std::vector<std::string> easy = Numbered("B", 20);
        std::vector<std::string> js = Numbered("JS", 20);
        easy.insert(easy.end(), js.begin(), js.end());
        // Index 0 holds 40 names, B01 to B20 followed by JS01 to JS20.
        return std::array<std::vector<std::string>, 5>{easy, {"Template"}, {"Template"}, {"Template"}, {"Template"}};
    }();
    return table;
}

const std::array<int, 10>& Chunks::ScenarioSizes() {
    static const std::array<int, 10> sizes{3, 3, 3, 3, 3, 4, 4, 4, 4, 4};
    return sizes;
}

const std::vector<std::vector<std::string>>& Chunks::LevelOverride() {
    static const std::vector<std::vector<std::string>> table{
        {"JS01"},         {"JS02", "JS06"}, {"B19", "B14"},           {"JS08", "B18"}, {"JS05", "B08", "B09"},
        {"JS10", "JS03"}, {"JS18", "B02"},  {"JS04", "JS07", "JS11"}, {"JS09", "JS17"}};
    return table;
}

const std::vector<std::string>& Chunks::SimpleLevels() {
    static const std::vector<std::string> levels{"JS20", "B02", "B03", "B04", "B05", "B06", "B07"};
    return levels;
}

// The starter and final chunks come first, then the rest in table order. "Template" stands in four
// groups but is listed once.
std::vector<std::string> Chunks::AllChunkNames() {
    std::vector<std::string> names{StarterChunk, FinalChunk};
    for (const auto& group : ChunksByDifficulty())
        for (const auto& name : group)
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    return names;
}
