// What a posed skeleton draws: triangles in the owning node's local space (world units), grouped by
// picture. An empty sprite means flat colour.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/draw/Drawable.h"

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

// Components that draw triangles (posed skeletons): each visible one's batches are drawn through its
// node's transform, faded by the canvas groups above it.
class MeshProvider : public Drawable {
 public:
  // This frame's triangles in the owning node's local space, read in place (nothing is copied each
  // frame); valid until the provider next changes.
  virtual std::span<const MeshBatch> Mesh() const = 0;
  // Each batch as a mesh in frame pixels. A batch with a triangle index out of range is skipped with an
  // error line; one whose picture is missing draws nothing, not a white shape.
  void Draw(DrawContext& context) const override;
};

}  // namespace engine
