#pragma once
// The built-in meshes that MeshRenderer names, generated in code with the proportions content
// is laid out for: a unit cube, a sphere of diameter 1, a capsule and a cylinder 2 high and 1
// across (standing on y), and a 1x1 quad in the xy plane facing -z.
#include <string_view>

#include "platform/spline/MeshData.h"

namespace engine {

// How finely the round primitives are cut: Full as they are drawn, Coarse for what only casts a
// shadow (a shadow map's texels are wider than the facets it saves).
enum class PrimitiveDetail { Full, Coarse };

// False for a name that is not a built-in (the MeshData is left empty).
bool BuildPrimitive(std::string_view name, MeshData& out, PrimitiveDetail detail = PrimitiveDetail::Full);

}  // namespace engine
