// The off-screen frame.
#include "engine/render/OffscreenTarget.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"

namespace engine {

OffscreenTarget::OffscreenTarget(Engine& engine, int width, int height) {
  surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
  // Covers both failures, since renderer_ stays null without a surface; the device's screen size
  // is then left unchanged.
  if (!renderer_) {
    Log::Error(std::string("Cannot make an off-screen frame: ") + SDL_GetError());
    return;
  }
  engine.device().set_screen_size(width, height);
}

OffscreenTarget::~OffscreenTarget() {
  // The renderer draws into the surface, so it goes first.
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
}

uint32_t OffscreenTarget::PixelAt(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h) return 0;
  // The pitch counts bytes and may exceed width * 4, so the row is found through a byte pointer
  // before indexing pixels.
  const auto* row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
  return reinterpret_cast<const uint32_t*>(row)[x];
}

}  // namespace engine
