// A copy is made on the second frame that draws a picture at one size, and kept while frames go on
// drawing it.
#include "engine/draw/ScaledCopies.h"

#include <climits>

namespace engine {
namespace {

// Frames a copy is kept without being drawn (two seconds at 60 frames a second), and how often
// the copies are looked over.
constexpr uint64_t kKeepFrames = 120;
constexpr uint64_t kSweepEvery = 30;

}  // namespace

ScaledCopies::~ScaledCopies() { Clear(); }

void ScaledCopies::Clear() {
  for (auto& [key, copy] : copies_)
    if (copy.texture) maker_.FreeCopy(copy.texture);
  copies_.clear();
}

void ScaledCopies::Forget(TextureRef texture) {
  // Keys start with the texture's id, so its copies are one run of the map.
  auto it = copies_.lower_bound(Key{texture.id, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN});
  while (it != copies_.end() && std::get<0>(it->first) == texture.id) {
    if (it->second.texture) maker_.FreeCopy(it->second.texture);
    it = copies_.erase(it);
  }
}

void ScaledCopies::BeginFrame() {
  ++frame_;
  if (frame_ % kSweepEvery != 0) return;
  for (auto it = copies_.begin(); it != copies_.end();) {
    if (it->second.last_frame + kKeepFrames >= frame_) {
      ++it;
      continue;
    }
    if (it->second.texture) maker_.FreeCopy(it->second.texture);
    it = copies_.erase(it);
  }
}

TextureRef ScaledCopies::Get(TextureRef texture, const PixelBox& src, int w, int h) {
  if (!texture || w <= 0 || h <= 0 || (w == src.w && h == src.h)) return {};
  auto [it, fresh] = copies_.try_emplace(Key{texture.id, src.x, src.y, src.w, src.h, w, h});
  Copy& copy = it->second;
  const bool steady = !fresh && copy.last_frame < frame_;
  copy.last_frame = frame_;
  if (!copy.texture && !copy.failed && steady) {
    copy.texture = maker_.MakeCopy(texture, src, w, h);
    copy.failed = !copy.texture;  // drawn scaled from then on, without asking again
  }
  return copy.texture;
}

}  // namespace engine
