// One frame's drawing as a list: the fans (pictures, fills, glyphs) and meshes the renderer was asked
// for, in order, each with the frame pixels it may touch. A software target keeps the frame it drew,
// so comparing a frame's list with the last one's tells which pixels can have changed (see Damage.h).
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class DrawList {
 public:
  struct Op {
    bool mesh;                   // a mesh batch, else a fan
    bool exact_when_clipped;     // drawn through a clip, it gives exactly the pixels it gives unclipped
    SDL_Texture* texture;        // a fan's picture (null: a fill)
    const SDL_Surface* picture;  // a mesh's picture (null: flat colour)
    SDL_Color color;             // a fan's colour
    uint32_t first, count;       // a fan's points and texture coordinates, or a mesh's vertices
    uint32_t first_index, index_count;  // a mesh's triangles
    SDL_Rect bounds;             // the frame pixels it may touch (possibly empty)
  };

  void Clear();
  void AddFan(SDL_Texture* texture, std::span<const SDL_FPoint> points, std::span<const SDL_FPoint> uvs, SDL_Color color,
              const SDL_Rect& bounds, bool exact_when_clipped);
  void AddMesh(const SDL_Surface* picture, std::span<const SDL_Vertex> vertices, std::span<const int> indices,
               const SDL_Rect& bounds);
  // The first `n` ops of `from` (which has at least n), fans only.
  void AssignPrefix(const DrawList& from, size_t n);

  size_t size() const { return ops_.size(); }
  bool empty() const { return ops_.empty(); }
  const Op& operator[](size_t i) const { return ops_[i]; }
  std::span<const SDL_FPoint> points(const Op& op) const { return {points_.data() + op.first, op.count}; }
  std::span<const SDL_FPoint> uvs(const Op& op) const { return {uvs_.data() + op.first, op.count}; }
  std::span<const SDL_Vertex> vertices(const Op& op) const { return {vertices_.data() + op.first, op.count}; }
  std::span<const int> indices(const Op& op) const { return {indices_.data() + op.first_index, op.index_count}; }

  // Whether op `i` of this list and op `j` of `other` draw the same, to the bit.
  bool Same(size_t i, const DrawList& other, size_t j) const;
  // Whether both lists begin with the same `n` ops and this one holds no more.
  bool SameAs(const DrawList& other, size_t n) const;
  // The number of ops both lists begin with, in the same order.
  size_t CommonPrefix(const DrawList& other) const;

 private:
  std::vector<Op> ops_;
  std::vector<SDL_FPoint> points_, uvs_;
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace engine
