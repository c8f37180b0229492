// Mesh batches into the frame's draw list.
#include "engine/anim/SkeletonMesh.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {

// Turns posed triangles into draw-list meshes: each batch is checked, moved to screen space and
// tinted in the context's shared vertex buffer, then queued with its picture, if it names one.
void MeshProvider::Draw(DrawContext& context) const {
  const ScreenTransform& to_screen = context.to_screen;
  std::vector<DrawVertex>& vertices = context.vertices;
  for (const MeshBatch& batch : Mesh()) {
    const int n = int(batch.vertices.size());
    bool valid = batch.indices.size() % 3 == 0;
    for (int i : batch.indices) valid = valid && i >= 0 && i < n;
    if (!valid) {
      Log::Error("Mesh of " + (node() ? node()->name() : std::string()) +
                 " has a triangle index out of range; batch skipped");
      continue;
    }
    // Indices count from the batch's own first vertex, so leftovers from the previous batch would
    // shift them.
    vertices.clear();
    for (const MeshVertex& v : batch.vertices)
      vertices.push_back({to_screen.Apply(v.position), ToRgba8(v.color, context.alpha), {v.uv.x, v.uv.y}});
    // Tests the faded 8-bit alpha, and all_of is true for an empty range, so a batch without
    // vertices is dropped too.
    if (context.omit_invisible &&
        std::all_of(vertices.begin(), vertices.end(), [](const DrawVertex& v) { return v.color.a == 0; }))
      continue;
    TextureRef picture;
    if (!batch.sprite.empty()) {
      picture = context.resources().MeshPicture(batch.sprite, vertices, batch.indices);
      if (!picture) continue;
    }
    context.AddMesh(picture, vertices, batch.indices);
  }
}

}  // namespace engine
