// Halved pictures for minified drawing: the level chosen for a scale, the box average (without dark
// fringes at transparent pixels), and a finely striped picture drawn small coming out an even grey.
#include <gtest/gtest.h>

#include <filesystem>

#include "RenderFixture.h"
#include "engine/anim/SkeletonMesh.h"
#include "engine/render/TextureLevels.h"

namespace engine::test {
namespace {

TEST(TextureLevels, DetailLevelHalvesOnceForEveryDoublingOfTexelsPerPixel) {
  const struct {
    float texels_per_pixel;
    int level;
  } cases[] = {{0.5f, 0}, {1, 0}, {1.99f, 0}, {2, 1}, {3.9f, 1}, {4, 2}, {9, 3}, {1000, 4}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(DetailLevel(c.texels_per_pixel, 4), c.level) << c.texels_per_pixel;
}

uint32_t PixelOf(SDL_Surface* s, int x, int y) {
  return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
}

TEST(TextureLevels, HalvingAveragesFourPixelsWeightedByAlpha) {
  // 3 x 2: an opaque red pixel among clear black ones, and a column of its own on the odd edge.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 3, 2, 32, SDL_PIXELFORMAT_ARGB8888);
  auto* p = static_cast<uint32_t*>(s->pixels);
  const int row = s->pitch / 4;
  p[0] = 0xFFFF0000;
  p[1] = p[row] = p[row + 1] = 0x00000000;
  p[2] = p[row + 2] = 0xFF0000FF;
  SDL_Surface* half = HalveSurface(s);
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->w, 2);
  EXPECT_EQ(half->h, 1);
  EXPECT_EQ(PixelOf(half, 0, 0), 0x40FF0000u) << "a quarter covered, still pure red";
  EXPECT_EQ(PixelOf(half, 1, 0), 0xFF0000FFu) << "the odd column averages with itself";
  SDL_FreeSurface(half);
  SDL_FreeSurface(s);
}

// A textured quad, `size` world units square at the node.
class PictureQuad : public MeshProvider {
  MIXSTAGE_COMPONENT(PictureQuad, "Test.PictureQuad")

 public:
  std::string picture;
  float size = 1;
  std::span<const MeshBatch> Mesh() const override {
    Color white{1, 1, 1, 1};
    batch_.sprite = picture;
    batch_.vertices = {
        {{0, 0}, white, {0, 1}}, {{size, 0}, white, {1, 1}}, {{size, size}, white, {1, 0}}, {{0, size}, white, {0, 0}}};
    batch_.indices = {0, 1, 2, 0, 2, 3};
    return {&batch_, 1};
  }

 private:
  mutable MeshBatch batch_;
};

class MinifiedMeshTest : public RenderFixture {};

// 256 one-pixel black and white columns drawn 48 pixels wide: sampled texel by texel it would show
// whole black or white columns; from the halved levels every pixel is close to the average grey.
TEST_F(MinifiedMeshTest, FineStripesDrawnSmallComeOutEvenGrey) {
  auto dir = std::filesystem::temp_directory_path() / ("mixstage_levels_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "stripes.png").string();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 256, 256, 32, SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x)
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] = x % 2 ? 0xFFFFFFFF : 0xFF000000;
  IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);

  auto* quad = scene->CreateRoot("Quad")->AddComponent<PictureQuad>();
  quad->picture = path;  // 48 pixels a world unit at 540 x 960
  renderer.Draw();
  int darkest = 255, lightest = 0;
  for (int x = 270 + 4; x < 270 + 44; ++x) {
    const Rgb c = At(x, 480 - 24);
    darkest = std::min(darkest, c.r);
    lightest = std::max(lightest, c.r);
  }
  EXPECT_GT(darkest, 90);
  EXPECT_LT(lightest, 165);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine::test
