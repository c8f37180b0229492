// Prints the colour of one pixel of a picture file as "R G B", so the window smoke test can check a
// snapshot without image tools. Usage: png_pixel FILE X Y. Exits 1 when the file cannot be read.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: png_pixel FILE X Y\n");
    return 2;
  }
  SDL_Surface* loaded = IMG_Load(argv[1]);
  if (!loaded) {
    std::fprintf(stderr, "png_pixel: cannot read %s: %s\n", argv[1], IMG_GetError());
    return 1;
  }
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(loaded);
  int x = std::atoi(argv[2]), y = std::atoi(argv[3]);
  if (!rgba || x < 0 || y < 0 || x >= rgba->w || y >= rgba->h) {
    std::fprintf(stderr, "png_pixel: pixel %d,%d is outside the picture\n", x, y);
    SDL_FreeSurface(rgba);
    return 1;
  }
  const auto* row = static_cast<const unsigned char*>(rgba->pixels) + y * rgba->pitch;
  Uint32 p = reinterpret_cast<const Uint32*>(row)[x];
  std::printf("%u %u %u\n", unsigned(p >> 16 & 255), unsigned(p >> 8 & 255), unsigned(p & 255));
  SDL_FreeSurface(rgba);
  return 0;
}
