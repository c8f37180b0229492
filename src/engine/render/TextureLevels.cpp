// Box-filtered picture halving, in integers so frames stay pixel-identical from run to run.
#include "engine/render/TextureLevels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

int DetailLevel(float texels_per_pixel, int max_level) {
  // The negated test also sends NaN to level 0, and it keeps log2 away from zero and negative
  // input. For 5 texels a pixel, log2 is about 2.32, so the level is 2 unless max_level is lower.
  if (!(texels_per_pixel >= 2)) return 0;
  return std::min(max_level, int(std::floor(std::log2(texels_per_pixel))));
}

SDL_Surface* HalveSurface(SDL_Surface* source) {
  if (!source) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return nullptr;
  // Rounding up keeps the last column of an odd width: 5 becomes 3.
  const int w = std::max(1, (argb->w + 1) / 2), h = std::max(1, (argb->h + 1) / 2);
  SDL_Surface* half = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!half) {
    SDL_FreeSurface(argb);
    return nullptr;
  }
  SDL_LockSurface(argb);
  SDL_LockSurface(half);
  auto pixel = [&](int x, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch)[x];
  };
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(half->pixels) + y * half->pitch);
    for (int x = 0; x < w; ++x) {
      uint32_t alpha = 0, r = 0, g = 0, b = 0, count = 0;
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          // Past an odd edge the last texel is read again: at width 5, x = 2 reads column 4 twice,
          // so count stays 4.
          const int sx = std::min(2 * x + dx, argb->w - 1), sy = std::min(2 * y + dy, argb->h - 1);
          const uint32_t p = pixel(sx, sy), a = p >> 24;
          alpha += a;
          r += (p >> 16 & 255) * a;
          g += (p >> 8 & 255) * a;
          b += (p & 255) * a;
          ++count;
        }
      // Adding half the divisor rounds to nearest. One opaque texel of red 200 beside three clear
      // ones gives alpha (255 + 2) / 4 = 64, yet red stays 200 because it is divided by the alpha
      // sum.
      const uint32_t out_a = (alpha + count / 2) / count;
      const uint32_t out_r = alpha ? (r + alpha / 2) / alpha : 0, out_g = alpha ? (g + alpha / 2) / alpha : 0;
      const uint32_t out_b = alpha ? (b + alpha / 2) / alpha : 0;
      row[x] = out_a << 24 | out_r << 16 | out_g << 8 | out_b;
    }
  }
  SDL_UnlockSurface(half);
  SDL_UnlockSurface(argb);
  SDL_FreeSurface(argb);
  return half;
}

}  // namespace engine
