// A copy is the picture's texels in its texture's own format, scaled by SDL's own linear stretch into
// a surface of the drawn size: the very step the software
// renderer takes into a scratch surface before it blends, so blending the copy gives the same pixels.
#include "engine/render/ScaledCopies.h"

#include "engine/render/PictureLoad.h"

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
    if (copy.texture) SDL_DestroyTexture(copy.texture);
  copies_.clear();
}

void ScaledCopies::BeginFrame() {
  ++frame_;
  if (frame_ % kSweepEvery != 0) return;
  for (auto it = copies_.begin(); it != copies_.end();) {
    if (it->second.last_frame + kKeepFrames >= frame_) {
      ++it;
      continue;
    }
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    it = copies_.erase(it);
  }
}

SDL_Texture* ScaledCopies::Get(SDL_Texture* texture, const std::string& path, const SDL_Rect& src, int w, int h,
                               bool opaque) {
  if (!texture || path.empty() || w <= 0 || h <= 0 || (w == src.w && h == src.h)) return nullptr;
  auto [it, fresh] = copies_.try_emplace(Key{texture, src.x, src.y, src.w, src.h, w, h});
  Copy& copy = it->second;
  const bool steady = !fresh && copy.last_frame < frame_;
  copy.last_frame = frame_;
  if (!copy.texture && !copy.failed && steady) {
    copy.texture = Make(texture, path, src, w, h, opaque);
    copy.failed = copy.texture == nullptr;  // drawn scaled from then on, without asking again
  }
  return copy.texture;
}

SDL_Texture* ScaledCopies::Make(SDL_Texture* texture, const std::string& path, const SDL_Rect& src, int w, int h,
                                bool opaque) const {
  Uint32 format = 0;
  if (SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr) != 0) return nullptr;
  // SDL's stretch works on four-byte pixels of one format.
  if (SDL_BYTESPERPIXEL(format) != 4 || format == SDL_PIXELFORMAT_ARGB2101010) return nullptr;
  // Nearest sampling scales inside the blitter when it blends, which a stretch does not reproduce.
  SDL_ScaleMode scale = SDL_ScaleModeNearest;
  if (SDL_GetTextureScaleMode(texture, &scale) != 0 || scale != SDL_ScaleModeLinear) return nullptr;
  SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
  SDL_GetTextureBlendMode(texture, &blend);

  SDL_Surface* decoded = LoadPicture(path);
  if (!decoded) return nullptr;
  // Decoded pixels already in the texture's format are the texels (no copy of a full-screen picture).
  SDL_Surface* texels = decoded;
  if (decoded->format->format != format) {
    texels = SDL_ConvertSurfaceFormat(decoded, format, 0);
    SDL_FreeSurface(decoded);
  }
  SDL_Surface* scaled = texels ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, format) : nullptr;
  if (scaled && SDL_SoftStretchLinear(texels, &src, scaled, nullptr) != 0) {
    SDL_FreeSurface(scaled);
    scaled = nullptr;
  }
  SDL_FreeSurface(texels);
  // Opaque texels keep their colour and gain an alpha of 255, which is what the blit into the frame
  // would have made of them.
  if (scaled && opaque && format != SDL_PIXELFORMAT_ARGB8888) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(scaled, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(scaled);
    scaled = argb;
    format = SDL_PIXELFORMAT_ARGB8888;
  }
  SDL_Texture* copy = scaled ? SDL_CreateTexture(target_, format, SDL_TEXTUREACCESS_STATIC, w, h) : nullptr;
  if (copy && SDL_UpdateTexture(copy, nullptr, scaled->pixels, scaled->pitch) != 0) {
    SDL_DestroyTexture(copy);
    copy = nullptr;
  }
  SDL_FreeSurface(scaled);
  if (!copy) return nullptr;
  SDL_SetTextureScaleMode(copy, scale);
  SDL_SetTextureBlendMode(copy, blend);
  return copy;
}

}  // namespace engine
