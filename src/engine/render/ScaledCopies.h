// Copies of pictures scaled to the size they are drawn at. The software renderer scales a picture
// drawn at another size than its own on every draw (the full-screen background from 1080 x 1920 down
// to the frame, each frame); a copy already at the drawn size is a plain copy. Copies are made with
// the scaler the renderer uses, from the same texels, so what is drawn stays the same to the pixel.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>

namespace engine {

class ScaledCopies {
 public:
  // Makes copies for `target` (not owned; it must outlive this).
  explicit ScaledCopies(SDL_Renderer* target) : target_(target) {}
  ~ScaledCopies();
  ScaledCopies(const ScaledCopies&) = delete;
  ScaledCopies& operator=(const ScaledCopies&) = delete;

  // Starts a frame: copies no frame has drawn for a while are let go, so a picture that grows in a
  // tween leaves nothing behind.
  void BeginFrame();
  // The part `src` of `texture` (made from the picture file `path`) scaled to w x h, or null: while
  // that size is new (a copy is made once a later frame draws it at the same size, so sizes that
  // change every frame make none), when it needs no scaling, or when no copy can be made. The copy
  // of an `opaque` picture is ARGB8888, which an ARGB8888 frame takes as a plain memory copy.
  SDL_Texture* Get(SDL_Texture* texture, const std::string& path, const SDL_Rect& src, int w, int h, bool opaque);
  // Lets every copy go (their textures are about to be destroyed).
  void Clear();

 private:
  using Key = std::tuple<SDL_Texture*, int, int, int, int, int, int>;
  struct Copy {
    SDL_Texture* texture = nullptr;
    bool failed = false;
    uint64_t last_frame = 0;
  };
  SDL_Texture* Make(SDL_Texture* texture, const std::string& path, const SDL_Rect& src, int w, int h, bool opaque) const;

  SDL_Renderer* target_;
  std::map<Key, Copy> copies_;
  uint64_t frame_ = 1;
};

}  // namespace engine
