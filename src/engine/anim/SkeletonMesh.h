// What a posed skeleton hands the renderer: triangles in the owning node's local space (world units),
// grouped by picture. An empty sprite means flat colour.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

struct MeshVertex {
  Vec2 position;
  Color color;
  Vec2 uv;  // 0..1 across the sprite; ignored for flat colour
};

struct MeshBatch {
  std::string sprite;  // resource path of the picture, or "" for flat colour
  std::vector<MeshVertex> vertices;
  std::vector<int> indices;  // triangles
};

}  // namespace engine

namespace engine {

// Implemented by components that draw triangles (posed skeletons); the renderer asks each visible one.
class MeshProvider {
 public:
  virtual ~MeshProvider() = default;
  // This frame's triangles in the owning node's local space, read in place (nothing is copied each
  // frame); valid until the provider next changes.
  virtual std::span<const MeshBatch> Mesh() const = 0;
};

}  // namespace engine
