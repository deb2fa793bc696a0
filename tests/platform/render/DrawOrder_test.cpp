#include "platform/render/DrawOrder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::BatchOrder;
using engine::DrawKey;

struct Named {
    std::string name;
    const void* material;
    const void* mesh;
    int slot;
};

std::vector<std::string> DrawnNames(const std::vector<Named>& items) {
    std::vector<DrawKey> keys;
    for (const Named& item : items) keys.push_back({item.material, item.mesh, item.slot});
    std::vector<std::string> names;
    for (size_t index : BatchOrder(keys)) names.push_back(items.at(index).name);
    return names;
}

TEST(DrawOrder, GroupsByMaterialMeshAndSlotInTheOrderTheyWereGathered) {
    const int red = 0, white = 0, cube = 0, road = 0;
    // Materials and meshes rank by their first item; inside a group the gathered order stays.
    const std::vector<Named> items = {
        {"board1", &red, &cube, 0}, {"verge", &white, &road, 1}, {"stripe1", &white, &cube, 0},
        {"board2", &red, &cube, 0}, {"lane", &white, &road, 0},  {"stripe2", &white, &cube, 0},
        {"kerb", &red, &road, 0},
    };
    const std::vector<std::string> expected = {"board1", "board2", "kerb", "stripe1", "stripe2", "lane", "verge"};
    EXPECT_EQ(DrawnNames(items), expected);
    EXPECT_TRUE(BatchOrder({}).empty());
}

TEST(DrawOrder, TheSameSceneDrawsInTheSameOrderWhereverItsMaterialsAreInMemory) {
    // Two runs of one scene whose materials were allocated the other way round: a board and
    // the stripe flush with it must be drawn in the same order, or the shared face changes colour.
    const int slots[2] = {0, 0};
    const int cube = 0;
    const auto scene = [&](const void* board, const void* stripe) {
        return std::vector<Named>{{"board", board, &cube, 0}, {"stripe", stripe, &cube, 0}};
    };
    const std::vector<std::string> lowFirst = DrawnNames(scene(&slots[0], &slots[1]));
    const std::vector<std::string> highFirst = DrawnNames(scene(&slots[1], &slots[0]));
    EXPECT_EQ(lowFirst, highFirst);
    EXPECT_EQ(lowFirst, (std::vector<std::string>{"board", "stripe"}));
}

}  // namespace
