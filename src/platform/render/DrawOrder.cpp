/*
 * Sorts indices rather than the keys themselves, comparing small ranks in place of pointers.
 */
#include "platform/render/DrawOrder.h"

#include <algorithm>
#include <numeric>
#include <unordered_map>

namespace engine {

std::vector<size_t> BatchOrder(const std::vector<DrawKey>& keys) {
    // Ranks by first appearance stand in for the addresses as sort keys.
    std::unordered_map<const void*, size_t> materialRank, meshRank;
    std::vector<size_t> material(keys.size()), mesh(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        // The size is read before the insertion, so a new material takes the next rank and a known
        // one keeps its own: A, B, A become 0, 1, 0.
        material[i] = materialRank.try_emplace(keys[i].material, materialRank.size()).first->second;
        mesh[i] = meshRank.try_emplace(keys[i].mesh, meshRank.size()).first->second;
    }
    std::vector<size_t> order(keys.size());
    std::iota(order.begin(), order.end(), size_t{0});
    // Must stay stable, or items with equal keys could swap places.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (material[a] != material[b]) return material[a] < material[b];
        if (mesh[a] != mesh[b]) return mesh[a] < mesh[b];
        return keys[a].slot < keys[b].slot;
    });
    return order;
}

}  // namespace engine
