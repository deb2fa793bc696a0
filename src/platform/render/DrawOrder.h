#pragma once
// The order the renderer draws its opaque items in. Items are grouped by material, then mesh,
// then slot, so each run of equal keys is one instanced draw.
//
// The order must come from the scene alone, never from where a material or mesh happens to sit
// in memory: faces that touch (a stripe flush with the board it is painted on) are settled by
// which is drawn first, and an address order changes with anything else the program allocated,
// so the same race would not give the same picture. Groups therefore come in the order their
// first item was gathered, and items inside a group keep their gathered order.
#include <cstddef>
#include <vector>

namespace engine {

struct DrawKey {
    const void* material = nullptr;
    const void* mesh = nullptr;
    int slot = 0;
};

// Indices into `keys` in drawing order, as described above.
std::vector<size_t> BatchOrder(const std::vector<DrawKey>& keys);

}  // namespace engine
