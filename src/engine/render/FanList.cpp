/*
 * Keeps fans in call order, with their points and texture coordinates in two parallel arrays that
 * each fan addresses by one offset and count. A prefix can be copied from another list, and lists
 * are compared fan by fan, to the bit.
 */
#include "engine/render/FanList.h"

#include <cstring>

namespace engine {
namespace {

bool SameBits(std::span<const SDL_FPoint> a, std::span<const SDL_FPoint> b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
}

}  // namespace

void FanList::Clear() {
  fans_.clear();
  points_.clear();
  uvs_.clear();
}

void FanList::Add(SDL_Texture* texture, std::span<const SDL_FPoint> points, std::span<const SDL_FPoint> uvs,
                  SDL_Color color) {
  // Taken before the points are appended, so the offset is where they will start.
  fans_.push_back({texture, color, uint32_t(points_.size()), uint32_t(points.size())});
  points_.insert(points_.end(), points.begin(), points.end());
  uvs_.insert(uvs_.end(), uvs.begin(), uvs.begin() + std::ptrdiff_t(points.size()));
}

void FanList::AssignPrefix(const FanList& from, size_t n) {
  fans_.assign(from.fans_.begin(), from.fans_.begin() + std::ptrdiff_t(n));
  // Fans lie back to back, so the last one kept marks the end of the data: first 4 and count 3
  // means 7 points. With n zero there is no last fan to ask.
  const size_t used = n == 0 ? 0 : fans_.back().first + fans_.back().count;
  points_.assign(from.points_.begin(), from.points_.begin() + std::ptrdiff_t(used));
  uvs_.assign(from.uvs_.begin(), from.uvs_.begin() + std::ptrdiff_t(used));
}

bool FanList::Same(size_t i, const FanList& other, size_t j) const {
  const Fan &a = fans_[i], &b = other.fans_[j];
  return a.texture == b.texture && a.color.r == b.color.r && a.color.g == b.color.g && a.color.b == b.color.b &&
         a.color.a == b.color.a && SameBits(points(a), other.points(b)) && SameBits(uvs(a), other.uvs(b));
}

bool FanList::SameAs(const FanList& other, size_t n) const {
  // This list must hold exactly `n` fans, while `other` may go on after them.
  if (size() != n || other.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (!Same(i, other, i)) return false;
  return true;
}

}  // namespace engine
