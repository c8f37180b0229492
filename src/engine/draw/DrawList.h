// One frame's drawing as a list of plain ops, in the order they are drawn: fans (pictures, fills,
// glyphs) and meshes (skeletons), each with the frame pixels it may touch. Widgets fill it through a
// DrawContext (Drawable.h); a back-end replays it. Nothing here knows a back-end: pictures are named
// by the TextureRef the back-end's residency gave them. Positions are frame pixels, origin top-left,
// y down; texture coordinates run 0..1 across a picture, v down. See src/engine/render/README.md.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

// A rectangle of whole frame pixels from its top-left corner; empty when w or h is not positive.
struct PixelBox {
  int x = 0, y = 0, w = 0, h = 0;
  constexpr bool operator==(const PixelBox&) const = default;
  bool empty() const { return w <= 0 || h <= 0; }
  bool Contains(const PixelBox& inner) const {
    return inner.x >= x && inner.y >= y && inner.x + inner.w <= x + w && inner.y + inner.h <= y + h;
  }
};

// Whether two boxes share a pixel (an empty box shares none).
bool Overlap(const PixelBox& a, const PixelBox& b);
// The pixels both boxes hold into `out`; false (and `out` empty) when they share none.
bool Intersect(const PixelBox& a, const PixelBox& b, PixelBox& out);
// The smallest box around both; an empty box adds nothing (two empty ones give an empty box at 0, 0).
PixelBox Union(const PixelBox& a, const PixelBox& b);

// A colour as the four bytes a frame holds.
struct Rgba8 {
  uint8_t r = 0, g = 0, b = 0, a = 0;
  constexpr bool operator==(const Rgba8&) const = default;
};

// A colour (components 0..1, clamped) with its alpha times `alpha`, each rounded to a byte.
inline Rgba8 ToRgba8(Color c, float alpha = 1) {
  auto byte = [](float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  return {byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha)};
}

// A mesh vertex: where it lands in the frame, the colour that multiplies the picture there, and where
// in the picture it samples.
struct DrawVertex {
  Vec2 position;
  Rgba8 color;
  Vec2 tex_coord;
};

// A texture of the back-end that lists the frame (a picture, one of its detail levels, a glyph);
// 0 is none: the op is a flat fill.
struct TextureRef {
  uint32_t id = 0;
  constexpr bool operator==(const TextureRef&) const = default;
  explicit operator bool() const { return id != 0; }
};

class DrawList {
 public:
  enum class Kind : uint8_t { Fan, Mesh };
  struct Op {
    Kind kind;
    // Drawn through a clip, it gives exactly the pixels it gives unclipped. The back-end that replays
    // the list knows (a scaled copy may sample otherwise through a clip); true as an op is added.
    bool exact_when_clipped;
    TextureRef texture;                 // what the op samples (none: a fill, or a mesh in flat colour)
    Rgba8 color;                        // a fan's colour (a mesh's colours are its vertices')
    uint32_t first, count;              // a fan's points and texture coordinates, or a mesh's vertices
    uint32_t first_index, index_count;  // a mesh's triangles
    PixelBox bounds;                    // the frame pixels it may touch (possibly empty)
  };

  void Clear();
  // A fan of points (the first is the hub, the rest run round it), with the texture coordinate of
  // each point (uvs has at least as many).
  void AddFan(TextureRef texture, std::span<const Vec2> points, std::span<const Vec2> uvs, Rgba8 color,
              const PixelBox& bounds);
  // Triangles of vertices, three indices each.
  void AddMesh(TextureRef texture, std::span<const DrawVertex> vertices, std::span<const int> indices,
               const PixelBox& bounds);
  // The first `n` ops of `from` (which has at least n), fans only.
  void AssignPrefix(const DrawList& from, size_t n);
  void set_exact_when_clipped(size_t i, bool exact) { ops_[i].exact_when_clipped = exact; }

  size_t size() const { return ops_.size(); }
  bool empty() const { return ops_.empty(); }
  const Op& operator[](size_t i) const { return ops_[i]; }
  std::span<const Vec2> points(const Op& op) const { return {points_.data() + op.first, op.count}; }
  std::span<const Vec2> uvs(const Op& op) const { return {uvs_.data() + op.first, op.count}; }
  std::span<const DrawVertex> vertices(const Op& op) const { return {vertices_.data() + op.first, op.count}; }
  std::span<const int> indices(const Op& op) const { return {indices_.data() + op.first_index, op.index_count}; }

  // Whether op `i` of this list and op `j` of `other` draw the same, to the bit.
  bool Same(size_t i, const DrawList& other, size_t j) const;
  // Whether both lists begin with the same `n` ops and this one holds no more.
  bool SameAs(const DrawList& other, size_t n) const;
  // The number of ops both lists begin with, in the same order.
  size_t CommonPrefix(const DrawList& other) const;

 private:
  std::vector<Op> ops_;
  std::vector<Vec2> points_, uvs_;
  std::vector<DrawVertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace engine
