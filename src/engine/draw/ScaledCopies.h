// Copies of pictures scaled to the size they are drawn at, and when to make and let go of them. A
// back-end that scales a picture on every draw (the software renderer: the full-screen background
// from 1080 x 1920 down to the frame, each frame) draws a copy already at the drawn size as a plain
// copy instead. The back-end makes each copy (Maker), with the scaler it draws with, so what is drawn
// stays the same to the pixel; this decides which copies are worth having.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>

#include "engine/draw/DrawList.h"

namespace engine {

class ScaledCopies {
 public:
  // What makes and lets go of the copies: the back-end, which knows its textures.
  class Maker {
   public:
    virtual ~Maker() = default;
    // A texture of its own holding the part `src` of `texture` scaled to w x h; none when the back-end
    // cannot make one that draws the same pixels.
    virtual TextureRef MakeCopy(TextureRef texture, const PixelBox& src, int w, int h) = 0;
    // Lets go of a copy MakeCopy made.
    virtual void FreeCopy(TextureRef copy) = 0;
  };

  // Copies are made by `maker` (not owned; it must outlive this).
  explicit ScaledCopies(Maker& maker) : maker_(maker) {}
  ~ScaledCopies();
  ScaledCopies(const ScaledCopies&) = delete;
  ScaledCopies& operator=(const ScaledCopies&) = delete;

  // Starts a frame: copies no frame has drawn for a while are let go, so a picture that grows in a
  // tween leaves nothing behind.
  void BeginFrame();
  // The part `src` of `texture` scaled to w x h, or none: while that size is new (a copy is made once
  // a later frame draws it at the same size, so sizes that change every frame make none), when it
  // needs no scaling, or when no copy can be made (not asked again).
  TextureRef Get(TextureRef texture, const PixelBox& src, int w, int h);
  // Lets every copy of `texture` go (the texture itself is going).
  void Forget(TextureRef texture);
  // Lets every copy go.
  void Clear();

 private:
  using Key = std::tuple<uint32_t, int, int, int, int, int, int>;
  struct Copy {
    TextureRef texture;
    bool failed = false;
    uint64_t last_frame = 0;
  };

  Maker& maker_;
  std::map<Key, Copy> copies_;
  uint64_t frame_ = 1;
};

}  // namespace engine
