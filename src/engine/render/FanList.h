// Fans (pictures, fills, glyphs) as the renderer was asked to draw them, in order: the frame's opening
// draws are kept this way, so a frame that opens as the last one did is known without drawing it.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

class FanList {
 public:
  struct Fan {
    SDL_Texture* texture;
    SDL_Color color;
    uint32_t first, count;  // its points and texture coordinates
  };

  void Clear();
  void Add(SDL_Texture* texture, std::span<const SDL_FPoint> points, std::span<const SDL_FPoint> uvs, SDL_Color color);
  // The first `n` fans of this list as those of `from` (which has at least n).
  void AssignPrefix(const FanList& from, size_t n);
  size_t size() const { return fans_.size(); }
  const Fan& operator[](size_t i) const { return fans_[i]; }
  std::span<const SDL_FPoint> points(const Fan& fan) const { return {points_.data() + fan.first, fan.count}; }
  std::span<const SDL_FPoint> uvs(const Fan& fan) const { return {uvs_.data() + fan.first, fan.count}; }
  // Whether fan `i` of this list and fan `j` of `other` draw the same, to the bit.
  bool Same(size_t i, const FanList& other, size_t j) const;
  // Whether both lists hold exactly the same `n` fans.
  bool SameAs(const FanList& other, size_t n) const;

 private:
  std::vector<Fan> fans_;
  std::vector<SDL_FPoint> points_, uvs_;
};

}  // namespace engine
