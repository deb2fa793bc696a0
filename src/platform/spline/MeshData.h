#pragma once
// MeshData: geometry as the mesh builders produce it and a renderer uploads it.
//
// Every vertex array has one entry per vertex; `indices[slot]` lists the triangles (three
// indices each, counter-clockwise seen from the side the normals face) drawn with the material
// of that slot.
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

namespace engine {

struct MeshData {
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::vector<uint32_t>> indices;

    size_t VertexCount() const { return positions.size(); }
    size_t SlotCount() const { return indices.size(); }
    size_t TriangleCount(size_t slot) const { return slot < indices.size() ? indices[slot].size() / 3 : 0; }
    size_t TriangleCount() const {
        size_t n = 0;
        for (const auto& slot : indices) n += slot.size() / 3;
        return n;
    }
    // The heap the arrays hold.
    size_t HeapBytes() const {
        size_t n = positions.capacity() * sizeof(glm::vec3) + normals.capacity() * sizeof(glm::vec3) +
                   uvs.capacity() * sizeof(glm::vec2) + indices.capacity() * sizeof(std::vector<uint32_t>);
        for (const auto& slot : indices) n += slot.capacity() * sizeof(uint32_t);
        return n;
    }
    void Clear() {
        positions.clear();
        normals.clear();
        uvs.clear();
        indices.clear();
    }
};

}  // namespace engine
