// An off-screen frame: an SDL surface with a software renderer on it. Needs no display and gives the
// same pixels on every run. Keeps the engine's screen size in step with the surface.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace engine {

class Engine;

class OffscreenTarget {
 public:
  // A w x h frame; ok() is false (with an error line) when SDL could not make it.
  OffscreenTarget(Engine& engine, int width, int height);
  ~OffscreenTarget();
  OffscreenTarget(const OffscreenTarget&) = delete;
  OffscreenTarget& operator=(const OffscreenTarget&) = delete;

  bool ok() const { return renderer_ != nullptr; }
  SDL_Renderer* renderer() const { return renderer_; }
  SDL_Surface* surface() const { return surface_; }
  int width() const { return surface_ ? surface_->w : 0; }
  int height() const { return surface_ ? surface_->h : 0; }
  // The pixel at (x, y) as 0xAARRGGBB; 0 outside the frame.
  uint32_t PixelAt(int x, int y) const;

 private:
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

}  // namespace engine
