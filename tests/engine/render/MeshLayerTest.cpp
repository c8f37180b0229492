// Triangles drawn on the CPU: shared edges drawn once, either winding, pictures sampled where the
// pixel centres fall, layers cut to their bounds, premultiplied piling that comes out straight, and
// layers blended straight into a frame.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "engine/render/MeshLayer.h"

namespace engine {
namespace {

SDL_Vertex V(float x, float y, SDL_Color c, float u = 0, float v = 0) { return {{x, y}, c, {u, v}}; }

uint32_t At(const uint32_t* pixels, const SDL_Rect& bounds, int x, int y) {
  return pixels[size_t(y - bounds.y) * size_t(bounds.w) + size_t(x - bounds.x)];
}

constexpr SDL_Color kHalfRed{255, 0, 0, 128};

TEST(MeshLayer, AQuadSplitAlongItsDiagonalDrawsEveryPixelOnce) {
  // Half-transparent red: a pixel drawn twice would come out more opaque than the rest.
  const SDL_Rect bounds{0, 0, 40, 40};
  for (bool turned : {false, true}) {
    MeshLayer layer;
    layer.Begin(bounds);
    // A square whose diagonal runs through pixel centres, and a skewed quad off the pixel grid.
    const std::vector<SDL_Vertex> quad =
        turned
            ? std::vector<SDL_Vertex>{V(5.37f, 5, kHalfRed), V(35, 7.37f, kHalfRed), V(32.63f, 35, kHalfRed),
                                      V(6, 30.63f, kHalfRed)}
            : std::vector<SDL_Vertex>{V(4, 4, kHalfRed), V(36, 4, kHalfRed), V(36, 36, kHalfRed), V(4, 36, kHalfRed)};
    layer.Draw(quad, std::vector<int>{0, 1, 2, 0, 2, 3}, nullptr);
    const uint32_t* pixels = layer.Finish();
    for (int y = 10; y < 30; ++y)
      for (int x = 10; x < 30; ++x)
        ASSERT_EQ(At(pixels, bounds, x, y), 0x80FF0000u) << x << "," << y << " turned " << turned;
    EXPECT_EQ(At(pixels, bounds, 2, 2), 0u);
    EXPECT_EQ(At(pixels, bounds, 38, 38), 0u);
  }
}

TEST(MeshLayer, BothWindingsCoverTheSamePixels) {
  const SDL_Rect bounds{0, 0, 30, 30};
  const SDL_Color blue{0, 0, 255, 255};
  std::vector<uint32_t> first;
  for (const std::vector<int>& order : {std::vector<int>{0, 1, 2}, std::vector<int>{0, 2, 1}}) {
    MeshLayer layer;
    layer.Begin(bounds);
    layer.Draw(std::vector<SDL_Vertex>{V(2.5f, 3, blue), V(27, 9.2f, blue), V(11, 26.6f, blue)}, order, nullptr);
    const uint32_t* pixels = layer.Finish();
    std::vector<uint32_t> frame(pixels, pixels + 30 * 30);
    if (first.empty()) first = frame;
    else EXPECT_EQ(frame, first);
  }
  EXPECT_EQ(first[15 * 30 + 12], 0xFF0000FFu);
}

TEST(MeshLayer, PicturesAreSampledWhereThePixelCentresFallAndTinted) {
  // A 2 x 2 premultiplied picture: red, green / blue, half-transparent white.
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_ARGB8888);
  auto* texels = static_cast<uint32_t*>(picture->pixels);
  const int row = picture->pitch / 4;
  texels[0] = 0xFFFF0000, texels[1] = 0xFF00FF00, texels[row] = 0xFF0000FF, texels[row + 1] = 0x80808080;
  const SDL_Rect bounds{100, 200, 40, 40};  // a layer away from the frame's corner
  const SDL_Color white{255, 255, 255, 255}, half_green{0, 255, 0, 255};
  for (SDL_Color tint : {white, half_green}) {
    MeshLayer layer;
    layer.Begin(bounds);
    const std::vector<SDL_Vertex> quad = {V(100, 200, tint, 0, 0), V(140, 200, tint, 1, 0), V(140, 240, tint, 1, 1),
                                          V(100, 240, tint, 0, 1)};
    layer.Draw(quad, std::vector<int>{0, 1, 2, 0, 2, 3}, picture);
    const uint32_t* pixels = layer.Finish();
    const bool tinted = tint.r == 0;
    EXPECT_EQ(At(pixels, bounds, 110, 210), tinted ? 0xFF000000u : 0xFFFF0000u);
    EXPECT_EQ(At(pixels, bounds, 130, 210), 0xFF00FF00u);
    EXPECT_EQ(At(pixels, bounds, 110, 230), tinted ? 0xFF000000u : 0xFF0000FFu);
    EXPECT_EQ(At(pixels, bounds, 130, 230), tinted ? 0x8000FF00u : 0x80FFFFFFu) << "straight again after Finish";
  }
  SDL_FreeSurface(picture);
}

TEST(MeshLayer, PilesUpAsOverAndIsCutToItsBounds) {
  const SDL_Rect bounds{0, 0, 20, 20};
  MeshLayer layer;
  layer.Begin(bounds);
  const SDL_Color half_blue{0, 0, 255, 128};
  // Far larger than the layer, and partly off its left and top.
  layer.Draw(std::vector<SDL_Vertex>{V(-500, -500, kHalfRed), V(900, -500, kHalfRed), V(-500, 900, kHalfRed)},
             std::vector<int>{0, 1, 2}, nullptr);
  layer.Draw(std::vector<SDL_Vertex>{V(-5, -5, half_blue), V(30, -5, half_blue), V(-5, 30, half_blue)},
             std::vector<int>{0, 1, 2}, nullptr);
  const uint32_t* pixels = layer.Finish();
  // Half blue over half red: alpha 0.75, colour one third red, two thirds blue.
  const uint32_t p = At(pixels, bounds, 3, 3);
  EXPECT_NEAR(int(p >> 24), 192, 1);
  EXPECT_NEAR(int(p >> 16 & 255), 85, 2);
  EXPECT_EQ(int(p >> 8 & 255), 0);
  EXPECT_NEAR(int(p & 255), 170, 2);
  EXPECT_EQ(At(pixels, bounds, 19, 19), 0x80FF0000u) << "only the red reaches the far corner";
}

TEST(MeshLayer, VertexColoursBlendAcrossTheTriangle) {
  const SDL_Rect bounds{0, 0, 101, 4};
  MeshLayer layer;
  layer.Begin(bounds);
  const SDL_Color black{0, 0, 0, 255}, white{255, 255, 255, 255};
  const std::vector<SDL_Vertex> band = {V(0, 0, black), V(101, 0, white), V(101, 4, white), V(0, 4, black)};
  layer.Draw(band, std::vector<int>{0, 1, 2, 0, 2, 3}, nullptr);
  const uint32_t* pixels = layer.Finish();
  EXPECT_LT(int(At(pixels, bounds, 2, 2) & 255), 10);
  EXPECT_NEAR(int(At(pixels, bounds, 50, 2) & 255), 127, 3);
  EXPECT_GT(int(At(pixels, bounds, 98, 2) & 255), 245);
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Blending the layer straight into a frame gives the "over" of the finished layer's straight colour
// (to a unit of rounding), only inside the part asked for, and leaves the frame opaque.
TEST(MeshLayer, BlendsIntoAFrameAsTheOverOfTheFinishedLayer) {
  const SDL_Rect bounds{10, 20, 60, 40};
  MeshLayer layer;
  layer.Begin(bounds);
  const SDL_Color teal{0, 200, 180, 150}, plum{180, 40, 200, 255};
  layer.Draw(std::vector<SDL_Vertex>{V(10, 20, teal), V(70, 20, plum), V(70, 60, teal), V(10, 60, plum)},
             std::vector<int>{0, 1, 2, 0, 2, 3}, nullptr);
  auto under = [](int x, int y) { return 0xFF000000u | uint32_t(x * 2) << 16 | uint32_t(y * 2) << 8 | 77u; };
  std::vector<uint32_t> frame(100 * 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) frame[size_t(y * 100 + x)] = under(x, y);
  const SDL_Rect part{20, 25, 30, 30};  // a clip inside the layer
  layer.BlendOnto(reinterpret_cast<uint8_t*>(frame.data()), 100 * 4, part);
  const uint32_t* straight = layer.Finish();
  int blended = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const uint32_t got = frame[size_t(y * 100 + x)];
      const SDL_Point p{x, y};
      if (!SDL_PointInRect(&p, &part)) {
        ASSERT_EQ(got, under(x, y)) << "outside the part " << x << "," << y;
        continue;
      }
      ASSERT_EQ(got >> 24, 255u) << x << "," << y;
      const uint32_t s = At(straight, bounds, x, y), a = s >> 24;
      blended += a > 0 && a < 255;
      for (int shift : {0, 8, 16}) {
        const double over = (s >> shift & 255) * a / 255.0 + (under(x, y) >> shift & 255) * (255 - a) / 255.0;
        ASSERT_NEAR(int(got >> shift & 255), over, 1.0) << x << "," << y << " channel at bit " << shift;
      }
    }
  EXPECT_GT(blended, 100) << "the case must blend translucent pixels";
}

}  // namespace
}  // namespace engine
