// SDL's allocations through the mapping of large buffers: contents survive a reallocation across the
// size from which blocks are mapped, either way, and zeroed blocks are zero.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/render/SdlTexturesHeap.h"

namespace engine {
namespace {

bool Holds(const uint8_t* block, size_t size, uint8_t seed) {
  for (size_t i = 0; i < size; ++i)
    if (block[i] != uint8_t(i * 31 + seed)) return false;
  return true;
}

void Fill(uint8_t* block, size_t size, uint8_t seed) {
  for (size_t i = 0; i < size; ++i) block[i] = uint8_t(i * 31 + seed);
}

TEST(SdlTexturesHeap, BlocksKeepTheirContentsWhateverTheirSize) {
  MapLargeSdlBuffers();
  MapLargeSdlBuffers();  // once is enough; twice is harmless
  constexpr size_t kSmall = 1000, kLarge = 3u << 20;
  struct Step {
    size_t from, to;
  };
  for (const Step& s : {Step{kSmall, kLarge}, Step{kLarge, kSmall}, Step{kLarge, kLarge * 2}, Step{kLarge, kLarge - 4096},
                        Step{kSmall, kSmall * 3}}) {
    SCOPED_TRACE(testing::Message() << s.from << " -> " << s.to);
    auto* block = static_cast<uint8_t*>(SDL_malloc(s.from));
    ASSERT_NE(block, nullptr);
    Fill(block, s.from, uint8_t(s.to));
    block = static_cast<uint8_t*>(SDL_realloc(block, s.to));
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(Holds(block, std::min(s.from, s.to), uint8_t(s.to)));
    Fill(block, s.to, 7);  // the whole new size is writable
    SDL_free(block);
  }
  for (size_t size : {kSmall, kLarge}) {
    auto* zeroed = static_cast<uint8_t*>(SDL_calloc(size, 1));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_EQ(std::count(zeroed, zeroed + size, 0), ptrdiff_t(size));
    SDL_free(zeroed);
  }
  // A surface's pixels (what pictures are made of) come and go the same way.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_NE(surface, nullptr);
  SDL_FillRect(surface, nullptr, 0xff102030);
  EXPECT_EQ(static_cast<uint32_t*>(surface->pixels)[1080 * 1920 - 1], 0xff102030u);
  SDL_FreeSurface(surface);
}

}  // namespace
}  // namespace engine
