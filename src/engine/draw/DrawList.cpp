/*
 * Stores ops as records that point into shared arrays: a fan slices points_ and uvs_ with one
 * range, a mesh slices vertices_ and indices_. Each op is pushed before its data, so the array
 * sizes at that moment become its offsets. Comparisons read through the slices, so equal ops match
 * even at different offsets.
 */
#include "engine/draw/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {
namespace {

// Compared byte for byte: nothing may pad a vertex.
static_assert(sizeof(DrawVertex) == 5 * sizeof(float), "DrawVertex holds no padding");

template <typename T>
bool SameBits(std::span<const T> a, std::span<const T> b) {
  // Compares bits, not values: 0.0 and -0.0 differ, while a NaN equals its exact copy.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
}

}  // namespace

bool Overlap(const PixelBox& a, const PixelBox& b) {
  if (a.empty() || b.empty()) return false;
  // Strict comparisons keep boxes that merely touch apart: x 0, w 10 against x 10, w 5 tests 10 <
  // 10.
  return std::max(a.x, b.x) < std::min(a.x + a.w, b.x + b.w) && std::max(a.y, b.y) < std::min(a.y + a.h, b.y + b.h);
}

bool Intersect(const PixelBox& a, const PixelBox& b, PixelBox& out) {
  if (a.empty() || b.empty()) {
    out = {};
    return false;
  }
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  out = {x0, y0, std::min(a.x + a.w, b.x + b.w) - x0, std::min(a.y + a.h, b.y + b.h) - y0};
  // Boxes that lie apart give a negative size: x 0, w 4 and x 6, w 4 give a width of 4 - 6 = -2.
  if (!out.empty()) return true;
  out = {};
  return false;
}

PixelBox Union(const PixelBox& a, const PixelBox& b) {
  if (a.empty()) return b.empty() ? PixelBox{} : b;
  if (b.empty()) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  return {x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

void DrawList::Clear() {
  ops_.clear();
  points_.clear();
  uvs_.clear();
  vertices_.clear();
  indices_.clear();
}

void DrawList::AddFan(TextureRef texture, std::span<const Vec2> points, std::span<const Vec2> uvs, Rgba8 color,
                      const PixelBox& bounds) {
  ops_.push_back({Kind::Fan, true, texture, color, uint32_t(points_.size()), uint32_t(points.size()), 0, 0, bounds});
  points_.insert(points_.end(), points.begin(), points.end());
  // Surplus uvs are dropped, because one first and count address both arrays and extras would
  // shift every later fan's uvs.
  uvs_.insert(uvs_.end(), uvs.begin(), uvs.begin() + std::ptrdiff_t(points.size()));
}

void DrawList::AddMesh(TextureRef texture, std::span<const DrawVertex> vertices, std::span<const int> indices,
                       const PixelBox& bounds) {
  ops_.push_back({Kind::Mesh, true, texture, Rgba8{}, uint32_t(vertices_.size()), uint32_t(vertices.size()),
                  uint32_t(indices_.size()), uint32_t(indices.size()), bounds});
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  indices_.insert(indices_.end(), indices.begin(), indices.end());
}

// `from` must be another list, since Clear empties this one before anything is copied.
void DrawList::AssignPrefix(const DrawList& from, size_t n) {
  Clear();
  for (size_t i = 0; i < n; ++i) {
    const Op& op = from.ops_[i];
    // A skipped mesh leaves this list shorter than n, so SameAs with that n then returns false.
    if (op.kind != Kind::Fan) continue;
    AddFan(op.texture, from.points(op), from.uvs(op), op.color, op.bounds);
    // AddFan marks each op exact, so the source's flag has to be put back.
    ops_.back().exact_when_clipped = op.exact_when_clipped;
  }
}

// Bounds and exact_when_clipped are not compared; a mesh's op colour is ignored too, as its
// vertices carry the colours.
bool DrawList::Same(size_t i, const DrawList& other, size_t j) const {
  const Op &a = ops_[i], &b = other.ops_[j];
  if (a.kind != b.kind || a.texture != b.texture) return false;
  if (a.kind == Kind::Mesh) return SameBits(vertices(a), other.vertices(b)) && SameBits(indices(a), other.indices(b));
  return a.color == b.color && SameBits(points(a), other.points(b)) && SameBits(uvs(a), other.uvs(b));
}

bool DrawList::SameAs(const DrawList& other, size_t n) const {
  if (size() != n || other.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (!Same(i, other, i)) return false;
  return true;
}

size_t DrawList::CommonPrefix(const DrawList& other) const {
  size_t n = 0;
  while (n < size() && n < other.size() && Same(n, other, n)) ++n;
  return n;
}

}  // namespace engine
