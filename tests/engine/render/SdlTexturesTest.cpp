// Which pictures the renderer's textures keep within their budget: nothing this frame or the last
// moments drew is let go, the least recently drawn goes first, a picture decoded again gives the same pixels in every form,
// one that has become unreadable meanwhile is reported as at its first use, and copies at a drawn
// size come from the resident texels.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/TempDir.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/SdlTextures.h"

namespace engine {
namespace {

constexpr int kSide = 32;
constexpr size_t kPictureBytes = size_t(kSide) * kSide * 4;

class SdlTexturesTest : public ::testing::Test {
 protected:
  SdlTexturesTest() : target(engine, 64, 64), textures(target.renderer()) {}

  // A kSide x kSide picture of varied colour and alpha (no two pictures alike), in the test's folder.
  std::string WritePicture(const std::string& name, int seed = 0) {
    const std::string path = (scratch / (name + ".png")).string();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kSide, kSide, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const uint32_t a = uint32_t(40 + (x * 7 + y * 3 + seed) % 216), r = uint32_t(x * 8 + seed) & 255,
                       g = uint32_t(y * 8) & 255, b = uint32_t(x * y + seed * 5) & 255;
        static_cast<uint32_t*>(s->pixels)[y * s->pitch / 4 + x] = a << 24 | r << 16 | g << 8 | b;
      }
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
    return path;
  }

  // Starts a frame a second after the last one.
  void NextFrame(double seconds = 1) { textures.BeginFrame(clock += seconds); }

  // Starts a frame that asks for `paths`, in that order.
  void Frame(std::initializer_list<const std::string*> paths) {
    NextFrame();
    for (const std::string* p : paths) textures.Picture(*p);
  }

  // A texture's texels, copied unblended onto the cleared target and read back.
  std::vector<uint32_t> TexelsOf(SDL_Texture* texture) {
    int w = 0, h = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    SDL_GetTextureBlendMode(texture, &blend);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(target.renderer(), 0, 0, 0, 0);
    SDL_RenderClear(target.renderer());
    const SDL_Rect dst{0, 0, w, h};
    SDL_RenderCopy(target.renderer(), texture, nullptr, &dst);
    SDL_RenderFlush(target.renderer());
    SDL_SetTextureBlendMode(texture, blend);
    std::vector<uint32_t> texels;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) texels.push_back(target.PixelAt(x, y));
    return texels;
  }

  std::vector<uint32_t> PixelsOf(const SDL_Surface* s) {
    std::vector<uint32_t> pixels;
    for (int y = 0; y < s->h; ++y)
      for (int x = 0; x < s->w; ++x) pixels.push_back(static_cast<const uint32_t*>(s->pixels)[y * s->pitch / 4 + x]);
    return pixels;
  }

  double clock = 0;
  testutil::TempDir scratch;
  Engine engine;
  OffscreenTarget target;
  SdlTextures textures;
};

TEST_F(SdlTexturesTest, OverTheBudgetTheLeastRecentlyDrawnGoesButNothingThisFrameDrew) {
  const std::string a = WritePicture("a", 1), b = WritePicture("b", 2), c = WritePicture("c", 3),
                    d = WritePicture("d", 4), e = WritePicture("e", 5), f = WritePicture("f", 6),
                    g = WritePicture("g", 7);
  textures.set_budget(3 * kPictureBytes);
  Frame({&a, &b, &c});
  Frame({&c, &a});  // b was drawn longest ago, then c, then a
  EXPECT_EQ(textures.resident_bytes(), 3 * kPictureBytes);

  struct Step {
    const std::string* asked;
    const std::string* let_go;
  };
  // All in one frame: each new picture takes the place of the least recently drawn one before it.
  NextFrame();
  for (const Step& step : {Step{&d, &b}, Step{&e, &c}, Step{&f, &a}}) {
    SCOPED_TRACE(*step.asked);
    EXPECT_TRUE(textures.Picture(*step.asked));
    EXPECT_TRUE(textures.resident(*step.asked));
    EXPECT_FALSE(textures.resident(*step.let_go));
    EXPECT_EQ(textures.resident_bytes(), 3 * kPictureBytes);
  }
  // Everything held now was drawn in this frame: the frame keeps it all, over the budget.
  EXPECT_TRUE(textures.Picture(g));
  for (const std::string* p : {&d, &e, &f, &g}) EXPECT_TRUE(textures.resident(*p)) << *p;
  EXPECT_EQ(textures.resident_bytes(), 4 * kPictureBytes);
  // The next frame that needs room gives the excess back.
  Frame({&g, &a});
  EXPECT_EQ(textures.resident_bytes(), 3 * kPictureBytes);
  EXPECT_TRUE(textures.resident(a));
  EXPECT_TRUE(textures.resident(g));
}

TEST_F(SdlTexturesTest, PicturesTakingTurnsFromFrameToFrameAreNotDecodedAgainEachTime) {
  const std::string a = WritePicture("a", 1), b = WritePicture("b", 2), c = WritePicture("c", 3),
                    d = WritePicture("d", 4);
  textures.set_budget(2 * kPictureBytes);
  // At 60 frames a second, a and b take turns beside c: all three stay, over the budget.
  NextFrame();
  textures.Picture(c);
  const TextureRef first_a = textures.Picture(a);
  const TextureRef first_b = [&] {
    textures.BeginFrame(clock += 1.0 / 60);
    textures.Picture(c);
    return textures.Picture(b);
  }();
  for (int f = 0; f < 30; ++f) {
    textures.BeginFrame(clock += 1.0 / 60);
    textures.Picture(c);
    EXPECT_EQ(textures.Picture(f % 2 ? b : a), f % 2 ? first_b : first_a) << "frame " << f;
  }
  EXPECT_EQ(textures.resident_bytes(), 3 * kPictureBytes);
  // Once one of them has not been drawn for a moment, the next picture that needs room takes its place.
  Frame({&c, &a, &d});
  EXPECT_FALSE(textures.resident(b));
  EXPECT_TRUE(textures.resident(d));
  EXPECT_EQ(textures.resident_bytes(), 3 * kPictureBytes);
}

TEST_F(SdlTexturesTest, APictureLetGoIsDecodedAgainToTheSamePixelsInEveryForm) {
  const std::string picture = WritePicture("picture", 9), other = WritePicture("other", 10);
  // Room for the picture in one form at full size, and no more.
  textures.set_budget(kPictureBytes);
  struct Form {
    const char* name;
    int level;
    bool premultiplied;
  };
  for (const Form& form : {Form{"picture", 0, false}, Form{"half level", 1, false}, Form{"premultiplied", 0, true},
                           Form{"premultiplied quarter", 2, true}}) {
    SCOPED_TRACE(form.name);
    auto ask = [&](const std::string& path) {
      return form.premultiplied ? textures.PremultipliedPixels(path, form.level)
                                : textures.PictureLevel(path, form.level);
    };
    auto pixels = [&](TextureRef ref) {
      return form.premultiplied ? PixelsOf(textures.pixels(ref)) : TexelsOf(textures.texture(ref));
    };
    NextFrame();
    const TextureRef first = ask(picture);
    ASSERT_TRUE(first);
    const std::vector<uint32_t> before = pixels(first);
    // Another picture at full size fills the budget.
    NextFrame();
    textures.Picture(other);
    ASSERT_FALSE(textures.resident(picture, form.level));
    NextFrame();
    const TextureRef again = ask(picture);
    ASSERT_TRUE(again);
    EXPECT_NE(again, first) << "a ref is never given twice";
    EXPECT_EQ(pixels(again), before);
    NextFrame();
    textures.Picture(other);
  }
}

TEST_F(SdlTexturesTest, APictureUnreadableWhenDecodedAgainIsReportedAsAtItsFirstUse) {
  const std::string picture = WritePicture("picture"), other = WritePicture("other", 1);
  textures.set_budget(kPictureBytes);
  Frame({&picture});
  Frame({&other});
  ASSERT_FALSE(textures.resident(picture));
  // The file is damaged while the picture is not held.
  std::ofstream(picture, std::ios::binary | std::ios::trunc) << "not a picture at all";

  LogCapture log;
  NextFrame();
  EXPECT_FALSE(textures.Picture(picture));
  NextFrame();
  EXPECT_FALSE(textures.Picture(picture));
  ASSERT_EQ(log.Count(LogLevel::Error), 1) << "reported once";

  // What a renderer that never held the picture says of the same file.
  LogCapture first_use;
  SdlTextures fresh(target.renderer());
  EXPECT_FALSE(fresh.Picture(picture));
  ASSERT_EQ(first_use.Count(LogLevel::Error), 1);
  EXPECT_EQ(log.lines().back().text, first_use.lines().back().text);
  EXPECT_NE(log.lines().back().text.find(picture), std::string::npos);
}

TEST_F(SdlTexturesTest, ACopyAtADrawnSizeComesFromTheHeldTexelsNotTheFile) {
  const std::string picture = WritePicture("picture", 3);
  NextFrame();
  const TextureRef ref = textures.Picture(picture);
  ASSERT_TRUE(ref);
  std::vector<uint32_t> texels = TexelsOf(textures.texture(ref));
  std::filesystem::remove(picture);
  constexpr int kHalf = kSide / 2;
  const TextureRef copy = textures.MakeCopy(ref, {0, 0, kSide, kSide}, kHalf, kHalf);
  ASSERT_TRUE(copy) << "a software target reads the texels back";
  // The copy is the texels' linear stretch.
  SDL_Surface* source =
      SDL_CreateRGBSurfaceWithFormatFrom(texels.data(), kSide, kSide, 32, kSide * 4, SDL_PIXELFORMAT_ARGB8888);
  SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(0, kHalf, kHalf, 32, SDL_PIXELFORMAT_ARGB8888);
  ASSERT_EQ(SDL_SoftStretchLinear(source, nullptr, expected, nullptr), 0);
  EXPECT_EQ(TexelsOf(textures.texture(copy)), PixelsOf(expected));
  SDL_FreeSurface(expected);
  SDL_FreeSurface(source);
  textures.FreeCopy(copy);
}

}  // namespace
}  // namespace engine
