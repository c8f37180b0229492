// Triangles drawn on the CPU into a layer the size of what they cover, for renderers that draw on the
// CPU anyway. SDL's software renderer samples a textured triangle texel by texel through its generic
// per-pixel blitter (two 64-bit divisions and a format round trip a pixel); a skeleton drawn here, its
// pictures sampled texel by texel from the halved copy that suits their size, and then blended over
// the frame in one pass costs a fraction of that. Layers hold premultiplied colour while triangles
// pile up, so drawing a skeleton into its layer and the layer over the frame is the same "over" as
// drawing each triangle onto it.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <span>
#include <vector>

#include "engine/draw/DrawList.h"

namespace engine {

class MeshLayer {
 public:
  // Starts an empty (fully transparent) layer over `bounds`, in frame pixels.
  void Begin(const SDL_Rect& bounds);
  // Draws triangles over what the layer holds, in order: positions in frame pixels, colours
  // multiplying the picture, texture coordinates 0..1 across `picture` (premultiplied ARGB8888; each
  // pixel takes the texel its centre falls in, clamped to the edges), or flat colour without one. Pixels whose centres lie inside a triangle
  // are drawn (shared edges once, by the top-left rule); what falls outside the layer is cut off.
  void Draw(std::span<const SDL_Vertex> vertices, std::span<const int> indices, const SDL_Surface* picture);
  // The layer in straight alpha (ARGB8888, `bounds` wide and high), ready for a blended copy; valid
  // until the next Begin.
  const uint32_t* Finish();
  // Blends the layer (before Finish) over a frame of opaque four-byte pixels laid out as ARGB8888 (or
  // with the top byte unused), within `part` of its bounds: a blended copy of the finished layer
  // (to a unit of rounding), without undoing the premultiplication and copying it first.
  void BlendOnto(uint8_t* frame, int pitch, const SDL_Rect& part) const;
  const SDL_Rect& bounds() const { return bounds_; }
  // The layer in premultiplied ARGB, row by row (before Finish).
  std::span<const uint32_t> premultiplied() const { return pixels_; }

 private:
  void DrawTriangle(const SDL_Vertex& a, const SDL_Vertex& b, const SDL_Vertex& c, const SDL_Surface* picture);

  SDL_Rect bounds_{};
  std::vector<uint32_t> pixels_;  // premultiplied ARGB while drawing
  // Of each row, the first and last pixel any triangle reached (first > last: none). Outside them the
  // row is transparent, so blending skips it and the next Begin need not clear it.
  std::vector<int> row_lo_, row_hi_;
};

// The layers of a frame's meshes, each kept while its mesh stays the same: a skeleton whose pose did
// not change since its layer was drawn is blended again from that layer, not drawn again, wherever
// damage reaches it. A layer is known by the mesh's place among the frame's meshes and by everything
// it was drawn from (triangles, picture, bounds) to the bit, so a kept layer holds exactly the pixels
// drawing it again would give.
class KeptMeshLayers {
 public:
  // The layer for the frame's `slot`-th mesh, drawn from these. `fresh` is set when it does not hold
  // them yet: the caller draws them into it (Begin, Draw) and the layer is then known to hold them.
  MeshLayer& For(size_t slot, TextureRef texture, const SDL_Surface* picture, std::span<const DrawVertex> vertices,
                 std::span<const int> indices, const PixelBox& bounds, bool& fresh);
  // Lets go of the layers past the first `count` (the frame's meshes).
  void Keep(size_t count);

 private:
  struct Kept {
    MeshLayer layer;
    bool valid = false;
    TextureRef texture;
    const SDL_Surface* picture = nullptr;
    PixelBox bounds;
    std::vector<DrawVertex> vertices;
    std::vector<int> indices;
  };
  std::vector<Kept> kept_;
};

}  // namespace engine
