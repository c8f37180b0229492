// Smaller copies of a picture for drawing it minified. SDL has no mipmaps: a texture drawn at a third
// of its size samples one texel in three, so soft edges turn jagged and thin parts flicker. Each level
// here is half the size of the one before, every pixel the average of four.
#pragma once

#include <SDL.h>

namespace engine {

// The level of detail for drawing `texels_per_pixel` texels into each screen pixel: 0 up to 2 texels a
// pixel, 1 up to 4, and so on, at most `max_level`.
int DetailLevel(float texels_per_pixel, int max_level);

// A new ARGB8888 surface half the size of `source` (rounded up, at least 1 x 1), each pixel the
// average of up to four: alpha averaged, colour weighted by alpha so transparent pixels add no dark
// fringe. Null when `source` cannot be read. The caller frees it.
SDL_Surface* HalveSurface(SDL_Surface* source);

}  // namespace engine
