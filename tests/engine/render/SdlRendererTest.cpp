// Pixels of off-screen frames: exact fills, rotation, group alpha, text, world sprites and meshes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <vector>

#include "RenderFixture.h"
#include "engine/anim/SkeletonMesh.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/platform/TempDir.h"
#include "engine/render/FontCache.h"
#include "engine/render/Overlay.h"
#include "engine/render/SdlTextures.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

namespace engine::test {
namespace {

// The fill tests use a 400 x 400 image in the middle: 200 x 200 pixels around (270, 480).
constexpr int kCx = 270, kCy = 480;

struct Probe {
  int dx, dy;  // pixels from the centre, y up
  bool filled;
};

struct FillCase {
  const char* name;
  FillMethod method;
  int origin;
  float amount;
  bool clockwise;
  std::vector<Probe> probes;
};

// Parameterised test names and failure messages show the case by its name.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

const FillCase kFillCases[] = {
    {"radial top clockwise quarter",
     FillMethod::Radial360,
     int(FillOriginRadial::Top),
     0.25f,
     true,
     {{50, 50, true}, {50, -50, false}, {-50, -50, false}, {-50, 50, false}}},
    {"radial top counter clockwise quarter",
     FillMethod::Radial360,
     int(FillOriginRadial::Top),
     0.25f,
     false,
     {{-50, 50, true}, {50, 50, false}, {-50, -50, false}, {50, -50, false}}},
    {"radial bottom clockwise half",
     FillMethod::Radial360,
     int(FillOriginRadial::Bottom),
     0.5f,
     true,
     {{-50, 50, true}, {-50, -50, true}, {50, 50, false}, {50, -50, false}}},
    {"radial right counter clockwise three quarters",
     FillMethod::Radial360,
     int(FillOriginRadial::Right),
     0.75f,
     false,
     {{50, 50, true}, {-50, 50, true}, {-50, -50, true}, {50, -50, false}}},
    {"radial left clockwise quarter",
     FillMethod::Radial360,
     int(FillOriginRadial::Left),
     0.25f,
     true,
     {{-50, 50, true}, {50, 50, false}, {-50, -50, false}}},
    // An eighth from the top ends on the top-right corner: the edge is the diagonal, not an arc.
    {"radial eighth ends on the diagonal",
     FillMethod::Radial360,
     int(FillOriginRadial::Top),
     0.125f,
     true,
     {{60, 95, true}, {90, 97, true}, {95, 85, false}, {60, 40, false}, {40, 60, true}, {-5, 60, false}}},
    // 0.3 of a turn from the top: the edge leaves the centre at 108 degrees clockwise, i.e. 18 below
    // the horizontal, and meets the right edge at 100 * tan(18) = 32.5 pixels below the middle.
    {"radial edge crosses the right side exactly",
     FillMethod::Radial360,
     int(FillOriginRadial::Top),
     0.3f,
     true,
     {{97, -30, true}, {97, -35, false}, {50, -14, true}, {50, -19, false}}},
    {"horizontal from the left",
     FillMethod::Horizontal,
     int(FillOrigin::Left),
     0.5f,
     false,
     {{-50, 0, true}, {-5, 90, true}, {5, 0, false}, {50, 0, false}}},
    {"horizontal from the right",
     FillMethod::Horizontal,
     int(FillOrigin::Right),
     0.25f,
     false,
     {{60, 0, true}, {40, 0, false}}},
    {"vertical from the top",
     FillMethod::Vertical,
     int(FillOriginVertical::Top),
     0.25f,
     false,
     {{0, 60, true}, {0, 40, false}, {0, -60, false}}},
    {"nothing filled", FillMethod::Radial360, 0, 0.0f, true, {{50, 50, false}, {-50, -50, false}}},
};

class FillRenderTest : public RenderFixture, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillRenderTest, FilledPartIsDrawnExactly) {
  const FillCase& c = GetParam();
  Image* image = AddImage(canvas, {0, 0}, {400, 400}, {1, 0, 0, 1});
  image->type = ImageType::Filled;
  image->fill_method = c.method;
  image->fill_origin = c.origin;
  image->fill_amount = c.amount;
  image->fill_clockwise = c.clockwise;
  renderer.Draw();
  for (const Probe& p : c.probes) {
    SCOPED_TRACE(testing::Message() << "probe " << p.dx << "," << p.dy);
    EXPECT_EQ(At(kCx + p.dx, kCy - p.dy), p.filled ? kRed : kBlack);
  }
  EXPECT_EQ(At(kCx + 105, kCy), kBlack);  // never outside the rect
}

INSTANTIATE_TEST_SUITE_P(Table, FillRenderTest, ::testing::ValuesIn(kFillCases), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

using SdlRendererTest = RenderFixture;

TEST_F(SdlRendererTest, RotationComesFromTheWorldTransform) {
  // A 400 x 40 bar (200 x 20 pixels), turned a quarter: it stands upright.
  Image* bar = AddImage(canvas, {0, 0}, {400, 40}, {1, 0, 0, 1});
  bar->node()->local_euler.z = 90;
  renderer.Draw();
  EXPECT_EQ(At(kCx, kCy - 80), kRed);
  EXPECT_EQ(At(kCx, kCy + 80), kRed);
  EXPECT_EQ(At(kCx + 80, kCy), kBlack);
  EXPECT_EQ(At(kCx - 80, kCy), kBlack);

  // A parent's turn carries down: 45 degrees puts the bar on the rising diagonal.
  bar->node()->local_euler.z = 0;
  Node* parent = canvas->AddChild("Turned");
  parent->AddComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {10, 10});
  parent->local_euler.z = 45;
  bar->node()->SetParent(parent);
  renderer.Draw();
  EXPECT_EQ(At(kCx + 60, kCy - 60), kRed);
  EXPECT_EQ(At(kCx - 60, kCy + 60), kRed);
  EXPECT_EQ(At(kCx + 60, kCy + 60), kBlack);
  EXPECT_EQ(At(kCx + 85, kCy), kBlack);
}

TEST_F(SdlRendererTest, ScaleAndPositionFollowTheCanvas) {
  // Canvas (300, -600) is pixel (420, 780); 100 canvas units are 50 pixels, scaled twice: 100.
  Image* image = AddImage(canvas, {300, -600}, {100, 100}, {1, 0, 0, 1});
  image->node()->local_scale = {2, 2, 1};
  renderer.Draw();
  EXPECT_EQ(At(420 + 45, 780 + 45), kRed);
  EXPECT_EQ(At(420 + 55, 780), kBlack);
  EXPECT_EQ(At(420 - 45, 780 - 45), kRed);
}

TEST_F(SdlRendererTest, LaterSiblingsDrawAbove) {
  AddImage(canvas, {0, 0}, {200, 200}, {1, 0, 0, 1});
  AddImage(canvas, {0, 0}, {100, 100}, {0, 0, 1, 1});
  renderer.Draw();
  EXPECT_EQ(At(kCx, kCy), (Rgb{0, 0, 255}));
  EXPECT_EQ(At(kCx + 40, kCy), kRed);
}

TEST_F(SdlRendererTest, CanvasGroupAlphaFadesTheSubtree) {
  Node* group = canvas->AddChild("Group");
  group->AddComponent<RectTransform>()->Stretch();
  group->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Image* image = AddImage(group, {0, 0}, {200, 200}, {1, 0, 0, 1});
  renderer.Draw();
  EXPECT_NEAR(At(kCx, kCy).r, 128, 2);

  image->color.a = 0.5f;
  renderer.Draw();
  EXPECT_NEAR(At(kCx, kCy).r, 64, 2);

  group->GetComponent<CanvasGroup>()->alpha = 0;
  renderer.Draw();
  EXPECT_EQ(At(kCx, kCy), kBlack);
}

TEST_F(SdlRendererTest, TextIsDrawnInItsColourInsideItsRect) {
  Node* n = canvas->AddChild("Label");
  n->AddComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {600, 200});
  auto* text = n->AddComponent<Text>();
  text->text = "HHHH";
  text->font_size = 120;
  text->color = {0, 1, 0, 1};
  renderer.Draw();
  int green = 0, outside = 0;
  for (int y = 0; y < 960; ++y)
    for (int x = 0; x < 540; ++x) {
      Rgb c = At(x, y);
      bool inside = x >= kCx - 150 && x <= kCx + 150 && y >= kCy - 50 && y <= kCy + 50;
      if (c.g > 128 && c.r == 0) (inside ? green : outside)++;
    }
  EXPECT_GT(green, 500);
  EXPECT_EQ(outside, 0);

  // Left alignment moves the ink to the rect's left part.
  text->alignment = TextAlignment::MiddleLeft;
  renderer.Draw();
  int right_half = 0;
  for (int y = kCy - 50; y <= kCy + 50; ++y)
    for (int x = kCx + 60; x <= kCx + 150; ++x) right_half += At(x, y).g > 128;
  EXPECT_EQ(right_half, 0);
}

// A character no font has (the last code points of Unicode are never assigned): the text draws
// without it, and the log says so once per character, naming the text, however often it is drawn
// and whether a widget or an overlay draws it.
TEST_F(SdlRendererTest, ACharacterTheFontLacksIsReportedOnceNamingTheText) {
  LogCapture log;
  Node* n = canvas->AddChild("Label");
  n->AddComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {600, 200});
  auto* text = n->AddComponent<Text>();
  text->text = "Close \U0010FFFD";
  text->font_size = 60;
  Overlays::Of(engine).Add(this, 0, [](OverlayPainter& p) {
    p.DrawText("\U0010FFFD and \U0010FFFE", {0, 0, 540, 60}, 30, {1, 1, 1, 1});
  });
  for (int frame = 0; frame < 3; ++frame) renderer.Draw();
  text->font_size = 90;  // another size is no new report
  renderer.Draw();
  Overlays::Of(engine).Remove(this);
  std::vector<std::string> warnings;
  for (const LogLine& line : log.lines())
    if (line.level == LogLevel::Warning) warnings.push_back(line.text);
  ASSERT_EQ(warnings.size(), 2u) << ::testing::PrintToString(warnings);
  EXPECT_NE(warnings[0].find("U+10FFFD"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("\"Close \U0010FFFD\""), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("U+10FFFE"), std::string::npos) << warnings[1];
  EXPECT_NE(warnings[1].find("\"\U0010FFFD and \U0010FFFE\""), std::string::npos) << warnings[1];
}

TEST_F(SdlRendererTest, SpriteImageUsesThePictureAndPreservesAspect) {
  std::string path = WritePng("wide.png", 40, 20, {0, 0, 255});
  Image* image = AddImage(canvas, {0, 0}, {200, 200}, {1, 1, 1, 1});
  image->sprite = path;
  image->preserve_aspect = true;
  renderer.Draw();
  // 100 x 100 pixels, the picture kept 2:1: 100 x 50 in the middle.
  EXPECT_EQ(At(kCx + 45, kCy), (Rgb{0, 0, 255}));
  EXPECT_EQ(At(kCx, kCy - 20), (Rgb{0, 0, 255}));
  EXPECT_EQ(At(kCx, kCy - 30), kBlack);
}

TEST_F(SdlRendererTest, SetNativeSizeUsesThePixelSizeAndDensity) {
  std::string path = WritePng("native.png", 64, 32, {0, 0, 255});
  Image* image = AddImage(canvas, {0, 0}, {10, 10}, {1, 1, 1, 1});
  image->sprite = path;
  image->SetNativeSize();
  EXPECT_EQ(image->GetComponent<RectTransform>()->size_delta, (Vec2{64, 32}));

  auto dense = std::make_shared<Sprite>(Sprite{path, 64, 32, 200});
  engine.resources().AddAsset<Sprite>("dense", dense);
  image->sprite = "dense";
  image->SetNativeSize();
  EXPECT_EQ(image->GetComponent<RectTransform>()->size_delta, (Vec2{32, 16}));
}

TEST_F(SdlRendererTest, MissingOrBrokenPictureIsReportedOnceAndDrawsNothing) {
  std::string broken = WritePng("broken.png", 4, 4, {0, 0, 0});
  std::ofstream(broken, std::ios::trunc) << "not a picture";
  LogCapture log;
  Image* image = AddImage(canvas, {0, 0}, {200, 200}, {1, 0, 0, 1});
  image->sprite = "/nonexistent/picture.png";
  renderer.Draw();
  renderer.Draw();
  image->sprite = broken;
  renderer.Draw();
  EXPECT_EQ(log.Count(LogLevel::Error), 2);
  EXPECT_TRUE(log.HasContaining(LogLevel::Error, "/nonexistent/picture.png"));
}

// A picture counts as opaque (drawn as a plain copy) only when every pixel is: one see-through pixel,
// wherever it lies, makes it blend over what is below.
TEST_F(SdlRendererTest, OnePixelNotFullyOpaqueMakesAPictureBlend) {
  struct Case {
    int x, y, alpha;
  };
  const Case cases[] = {{39, 39, 0}, {0, 0, 0}, {17, 23, 254}};
  const Rgb blue{0, 0, 255};  // what a plain copy of the pixel would leave
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " alpha " << c.alpha);
    const std::string path =
        WritePng("spot" + std::to_string(c.x) + "_" + std::to_string(c.alpha) + ".png", 40, 40, blue);
    SDL_Surface* s = IMG_Load(path.c_str());
    ASSERT_NE(s, nullptr);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(argb->pixels) + c.y * argb->pitch)[c.x] =
        SDL_MapRGBA(argb->format, 0, 0, 255, Uint8(c.alpha));
    IMG_SavePNG(argb, path.c_str());
    SDL_FreeSurface(argb);

    Image* below = AddImage(canvas, {0, 0}, {80, 80}, {1, 0, 0, 1});
    Image* image = AddImage(canvas, {0, 0}, {80, 80}, {1, 1, 1, 1});  // 40 x 40 pixels, drawn as they are
    image->sprite = path;
    renderer.Draw();
    const Rgb seen = At(kCx - 20 + c.x, kCy - 20 + c.y);
    EXPECT_NE(seen, blue);
    if (c.alpha == 0) EXPECT_EQ(seen, kRed);
    EXPECT_EQ(At(kCx - 20 + (c.x + 1) % 40, kCy - 20 + c.y), blue);
    below->node()->SetActive(false);
    image->node()->SetActive(false);
  }
}

TEST_F(SdlRendererTest, RawImageShowsThePartOfTheTextureInItsUvRect) {
  // Left half red, right half blue.
  std::string path = WritePng("halves.png", 8, 4, kRed);
  SDL_Surface* s = IMG_Load(path.c_str());
  ASSERT_NE(s, nullptr);
  SDL_Rect right{4, 0, 4, 4};
  SDL_FillRect(s, &right, SDL_MapRGBA(s->format, 0, 0, 255, 255));
  IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);

  Node* n = canvas->AddChild("Raw");
  n->AddComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {200, 200});
  auto* raw = n->AddComponent<RawImage>();
  raw->texture = path;
  renderer.Draw();
  EXPECT_EQ(At(kCx - 40, kCy), kRed);
  EXPECT_EQ(At(kCx + 40, kCy), (Rgb{0, 0, 255}));

  raw->uv_rect = {0.5f, 0, 0.5f, 1};
  renderer.Draw();
  EXPECT_EQ(At(kCx - 40, kCy), (Rgb{0, 0, 255}));
  EXPECT_EQ(At(kCx + 40, kCy), (Rgb{0, 0, 255}));
}

TEST(UiFont, Utf8DecodesAndDamagedBytesBecomeReplacements) {
  EXPECT_EQ(DecodeUtf8("a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"), (std::u32string{U'a', 0xE9, 0x20AC, 0x1F600}));
  EXPECT_EQ(DecodeUtf8("\xff"
                       "b"),
            (std::u32string{0xFFFD, U'b'}));
  EXPECT_EQ(DecodeUtf8("\xe2\x82"), (std::u32string{0xFFFD, 0xFFFD}));  // cut short at the end
  EXPECT_EQ(DecodeUtf8("\xc3"
                       "b"),
            (std::u32string{0xFFFD, U'b'}));
}

TEST(UiFont, OverrideWinsAndTheDefaultIsFound) {
  std::string found = FindUiFont("");
  ASSERT_FALSE(found.empty()) << "fonts-comfortaa and fonts-dejavu-core are build dependencies";
  EXPECT_NE(found.find("Comfortaa-Bold"), std::string::npos) << "the rounded face comes first: " << found;
  EXPECT_EQ(FindUiFont(found), found);
  EXPECT_EQ(FindUiFont("/nonexistent/font.ttf"), "");
}

// A font setting that names a FIFO (or a device) turns text off at once: the font library would wait
// on it for good.
TEST(UiFont, AFontThatIsNoPlainFileTurnsTextOffAtOnce) {
  testutil::TempDir dir;
  const std::string fifo = (dir / "font.ttf").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  LogCapture log;
  SdlTextures textures(nullptr);
  FontCache fonts(nullptr, textures, fifo);
  EXPECT_FALSE(fonts.ok());
  EXPECT_TRUE(log.Has(LogLevel::Error, "Text is off: cannot use the font " + fifo + ": is a FIFO, not a regular file"));
  EXPECT_EQ(fonts.GetGlyph(24, U'a'), nullptr);
}

TEST_F(SdlRendererTest, WorldSpriteIsSizedByPixelsPerUnit) {
  // 96 pixels at 100 per unit: 0.96 world units; the screen shows 48 pixels a unit, so 46 pixels.
  std::string path = WritePng("world.png", 96, 96, {0, 0, 255});
  Node* n = scene->CreateRoot("World");
  n->local_position = {2, -3, 0};  // pixel (270 + 96, 480 + 144)
  n->AddComponent<SpriteRenderer>()->sprite = path;
  renderer.Draw();
  EXPECT_EQ(At(366 + 20, 624 - 20), (Rgb{0, 0, 255}));
  EXPECT_EQ(At(366 + 26, 624), kBlack);
}

// One triangle in local space: (0, 0), (2, 0), (0, 2) world units.
class TriangleMesh : public MeshProvider {
  MIXSTAGE_COMPONENT(TriangleMesh, "Test.TriangleMesh")

 public:
  bool bad_index = false;
  std::span<const MeshBatch> Mesh() const override {
    Color c{0, 1, 0, 1};
    batch_.vertices = {{{0, 0}, c, {}}, {{2, 0}, c, {}}, {{0, 2}, c, {}}};
    batch_.indices = {0, 1, bad_index ? 7 : 2};
    return {&batch_, 1};
  }

 private:
  mutable MeshBatch batch_;
};

TEST_F(SdlRendererTest, MeshProvidersDrawThroughTheNodeTransform) {
  Node* n = scene->CreateRoot("Skeleton");
  n->local_euler.z = 180;  // points the triangle down-left from the centre
  n->AddComponent<TriangleMesh>();
  renderer.Draw();
  EXPECT_EQ(At(kCx - 20, kCy + 20), (Rgb{0, 255, 0}));
  EXPECT_EQ(At(kCx + 20, kCy - 20), kBlack);

  LogCapture log;
  n->GetComponent<TriangleMesh>()->bad_index = true;
  renderer.Draw();
  EXPECT_EQ(At(kCx - 20, kCy + 20), kBlack);
  EXPECT_TRUE(log.HasContaining(LogLevel::Error, "index out of range"));
}

// A mesh on a plain node under a rect follows the rect wherever a script moved it since the last
// frame, though nothing else read the rect in between (the slot creature after a remove).
TEST_F(SdlRendererTest, MeshUnderARectDrawsWhereTheRectIsNow) {
  Node* holder = canvas->AddChild("Holder");
  auto* rt = holder->AddComponent<RectTransform>();
  rt->SetFixed({0.5f, 0.5f}, {100, 100}, {0, 0});
  Node* skeleton = holder->AddChild("Skeleton");
  skeleton->local_scale = {100, 100, 1};  // the triangle's legs 200 canvas units (100 pixels) long
  skeleton->AddComponent<TriangleMesh>();
  renderer.Draw();
  EXPECT_EQ(At(kCx + 20, kCy - 20), (Rgb{0, 255, 0}));
  rt->anchored_position = {0, -500};  // 250 pixels lower
  renderer.Draw();
  EXPECT_EQ(At(kCx + 20, kCy - 20), kBlack);
  EXPECT_EQ(At(kCx + 20, kCy + 250 - 20), (Rgb{0, 255, 0}));
}

TEST_F(SdlRendererTest, FramesArePixelIdenticalAndSnapshotsArePng) {
  Image* image = AddImage(canvas, {50, 80}, {300, 300}, {0.3f, 0.6f, 0.9f, 0.7f});
  image->type = ImageType::Filled;
  image->fill_amount = 0.37f;
  image->node()->local_euler.z = 17;
  renderer.Draw();
  std::vector<uint32_t> first;
  for (int y = 0; y < 960; ++y)
    for (int x = 0; x < 540; ++x) first.push_back(target.PixelAt(x, y));
  renderer.Draw();
  size_t i = 0, differing = 0;
  for (int y = 0; y < 960; ++y)
    for (int x = 0; x < 540; ++x) differing += first[i++] != target.PixelAt(x, y);
  EXPECT_EQ(differing, 0u);

  std::string path = (std::filesystem::temp_directory_path() / "mixstage_snapshot_test.png").string();
  ASSERT_TRUE(renderer.SaveSnapshot(path));
  SDL_Surface* loaded = IMG_Load(path.c_str());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->w, 540);
  EXPECT_EQ(loaded->h, 960);
  SDL_FreeSurface(loaded);
  std::filesystem::remove(path);
}

// A widget of the game's own (the renderer knows nothing of it) draws through the same list: a flat
// square over its rect, faded by the group above it.
class Swatch : public Drawable {
  MIXSTAGE_COMPONENT(Swatch, "Test.Swatch")

 public:
  void Draw(DrawContext& context) const override {
    if (!context.rect) return;
    const Rect& r = *context.rect;
    const Vec2 points[] = {context.to_screen.Apply(r.min()), context.to_screen.Apply({r.x_max(), r.y_min()}),
                           context.to_screen.Apply(r.max()), context.to_screen.Apply({r.x_min(), r.y_max()})};
    const Vec2 uvs[4] = {};
    context.AddFan(TextureRef{}, points, uvs, Color{0, 0, 1, context.alpha});
  }
};

TEST_F(SdlRendererTest, AWidgetTheRendererDoesNotKnowDrawsItself) {
  Node* n = canvas->AddChild("Swatch");
  n->AddComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {200, 200});
  n->AddComponent<Swatch>();
  renderer.Draw();
  EXPECT_EQ(At(kCx, kCy), (Rgb{0, 0, 255}));
  EXPECT_EQ(At(kCx + 60, kCy), kBlack);
  n->AddComponent<CanvasGroup>()->alpha = 0.5f;
  renderer.Draw();
  EXPECT_EQ(At(kCx, kCy), (Rgb{0, 0, 128}));
}

TEST_F(SdlRendererTest, RenderHookDrawsEveryFrame) {
  SdlRenderer hooked(engine, target);
  AddImage(canvas, {0, 0}, {200, 200}, {1, 0, 0, 1});
  engine.StepSimFrame();
  EXPECT_EQ(At(kCx, kCy), kRed);
}

}  // namespace
}  // namespace engine::test
