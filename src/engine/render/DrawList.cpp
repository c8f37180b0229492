/*
 * Stores a frame's ops in call order and compares them with another list's. Ops hold offsets into
 * shared arrays of points, texture coordinates, vertices and indices, so adding an op appends to
 * those arrays and clearing empties them all together. Same compares two ops by content, and both
 * SameAs and CommonPrefix are built on it.
 */
#include "engine/render/DrawList.h"

#include <cstring>

namespace engine {
namespace {

template <typename T>
bool SameBits(std::span<const T> a, std::span<const T> b) {
  // The size test comes first so that memcmp stays within both spans. Comparing bits means 0.0f
  // and -0.0f count as different.
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
}

bool SameColor(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

}  // namespace

void DrawList::Clear() {
  ops_.clear();
  points_.clear();
  uvs_.clear();
  vertices_.clear();
  indices_.clear();
}

void DrawList::AddFan(SDL_Texture* texture, std::span<const SDL_FPoint> points, std::span<const SDL_FPoint> uvs,
                      SDL_Color color, const SDL_Rect& bounds, bool exact_when_clipped) {
  // The op must be recorded before its points are appended, since the array's current size is its
  // start offset.
  ops_.push_back({false, exact_when_clipped, texture, nullptr, color, uint32_t(points_.size()), uint32_t(points.size()), 0,
                  0, bounds});
  points_.insert(points_.end(), points.begin(), points.end());
  // One coordinate per point keeps both arrays on the same offsets. `uvs` must be at least as long
  // as `points`; extras are dropped.
  uvs_.insert(uvs_.end(), uvs.begin(), uvs.begin() + std::ptrdiff_t(points.size()));
}

void DrawList::AddMesh(const SDL_Surface* picture, std::span<const SDL_Vertex> vertices, std::span<const int> indices,
                       const SDL_Rect& bounds) {
  // A mesh is rasterised whole into its layer and copied over without scaling: exact under any clip.
  ops_.push_back({true, true, nullptr, picture, SDL_Color{}, uint32_t(vertices_.size()), uint32_t(vertices.size()),
                  uint32_t(indices_.size()), uint32_t(indices.size()), bounds});
  vertices_.insert(vertices_.end(), vertices.begin(), vertices.end());
  indices_.insert(indices_.end(), indices.begin(), indices.end());
}

// `from` must be another list, because this one is cleared first. Meshes are skipped, so the
// result can hold fewer than `n` ops.
void DrawList::AssignPrefix(const DrawList& from, size_t n) {
  Clear();
  for (size_t i = 0; i < n; ++i) {
    const Op& op = from.ops_[i];
    if (!op.mesh) AddFan(op.texture, from.points(op), from.uvs(op), op.color, op.bounds, op.exact_when_clipped);
  }
}

bool DrawList::Same(size_t i, const DrawList& other, size_t j) const {
  // Offsets are not compared, so equal ops match even at different places in their arrays.
  // Pictures are compared by pointer.
  const Op &a = ops_[i], &b = other.ops_[j];
  if (a.mesh != b.mesh) return false;
  if (a.mesh)
    return a.picture == b.picture && SameBits(vertices(a), other.vertices(b)) && SameBits(indices(a), other.indices(b));
  return a.texture == b.texture && SameColor(a.color, b.color) && SameBits(points(a), other.points(b)) &&
         SameBits(uvs(a), other.uvs(b));
}

bool DrawList::SameAs(const DrawList& other, size_t n) const {
  // `other` may be longer: 3 ops here match the first 3 of 5 there when n is 3.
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
