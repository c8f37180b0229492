// The renderer's shortcuts (copies at the drawn size, nothing drawn for what is fully transparent, no
// clear under a covering opaque picture) leave every pixel as it was: each scene is drawn for a few
// frames by two renderers, one without the shortcuts, and the frames must match to the pixel.
#include <gtest/gtest.h>

#include <functional>
#include <span>

#include "RenderFixture.h"
#include "engine/anim/SkeletonMesh.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"

namespace engine::test {
namespace {

// A picture whose every pixel differs from its neighbours (a scaled copy that samples the wrong texel
// shows), with an alpha ramp across it unless `opaque`; opaque pictures are written without an alpha
// channel when `rgb`.
std::string WriteGradient(const std::filesystem::path& file, int w, int h, bool opaque, bool rgb) {
  const std::string path = file.string();
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, rgb ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_ARGB8888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Uint8 a = opaque ? 255 : Uint8(x * 255 / (w - 1));
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] =
          SDL_MapRGBA(s->format, Uint8(x * 7 + y), Uint8(y * 5), Uint8((x ^ y) * 3), a);
    }
  if (rgb) {
    SDL_Surface* packed = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(s);
    s = packed;
  }
  IMG_SavePNG(s, path.c_str());
  SDL_FreeSurface(s);
  return path;
}

// A textured quad, fully transparent unless given an alpha.
class InvisibleQuad : public MeshProvider {
  MIXSTAGE_COMPONENT(InvisibleQuad, "Test.InvisibleQuad")

 public:
  std::string sprite_path;
  float alpha = 0;
  std::span<const MeshBatch> Mesh() const override {
    Color clear{1, 1, 1, alpha};
    batch_.sprite = sprite_path;
    batch_.vertices = {
        {{-2, -2}, clear, {0, 1}}, {{2, -2}, clear, {1, 1}}, {{2, 2}, clear, {1, 0}}, {{-2, 2}, clear, {0, 0}}};
    batch_.indices = {0, 1, 2, 0, 2, 3};
    return {&batch_, 1};
  }

 private:
  mutable MeshBatch batch_;
};

class DrawShortcutsTest : public RenderFixture {
 public:
  // What the table's cases build their scenes with.
  using RenderFixture::AddImage;
  using RenderFixture::canvas;
  using RenderFixture::scene;

  DrawShortcutsTest() : plain_target(engine, 540, 960), plain(engine, plain_target, false) {
    plain.set_shortcuts(false);
  }

  // WriteGradient's picture in the test's own folder.
  std::string Gradient(const std::string& name, int w, int h, bool opaque, bool rgb) {
    return WriteGradient(scratch / name, w, h, opaque, rgb);
  }

  Image* AddPicture(Vec2 position, Vec2 size, const std::string& path, Color color = {1, 1, 1, 1}) {
    Image* image = AddImage(canvas, position, size, color);
    image->sprite = path;
    return image;
  }

 protected:
  // Draws `frames` frames with and without the shortcuts; the first differing pixel of each, if any.
  void ExpectSameFrames(int frames) {
    for (int f = 0; f < frames; ++f) {
      renderer.Draw();
      plain.Draw();
      int differing = 0, first_x = -1, first_y = -1;
      for (int y = 0; y < 960; ++y)
        for (int x = 0; x < 540; ++x)
          if (target.PixelAt(x, y) != plain_target.PixelAt(x, y) && differing++ == 0) first_x = x, first_y = y;
      EXPECT_EQ(differing, 0) << "frame " << f << ": first at (" << first_x << ", " << first_y << "): " << std::hex
                              << target.PixelAt(first_x, first_y) << " instead of "
                              << plain_target.PixelAt(first_x, first_y);
    }
  }

  OffscreenTarget plain_target;
  SdlRenderer plain;
};

struct ShortcutCase {
  const char* name;
  std::function<void(DrawShortcutsTest&)> build;
};

void PrintTo(const ShortcutCase& c, std::ostream* os) { *os << c.name; }

const ShortcutCase kCases[] = {
    {"opaque background scaled down over the whole frame",
     [](DrawShortcutsTest& t) {
       t.AddPicture({0, 0}, {1080, 1920}, t.Gradient("bg.png", 331, 587, true, false));
     }},
    {"background without an alpha channel over the whole frame",
     [](DrawShortcutsTest& t) {
       t.AddPicture({0, 0}, {1084, 1924}, t.Gradient("rgb.png", 301, 517, true, true));
     }},
    {"translucent pictures scaled up and down, tinted and faded",
     [](DrawShortcutsTest& t) {
       const std::string path = t.Gradient("ramp.png", 97, 61, false, false);
       t.AddImage(t.canvas, {0, 0}, {1080, 1920}, {0.2f, 0.4f, 0.6f, 1});
       t.AddPicture({-200, 300}, {517, 333}, path);
       t.AddPicture({150, -100}, {61.5f, 40.25f}, path, {1, 0.5f, 0.25f, 0.6f});
       t.AddPicture({100, 500}, {300, 300}, t.Gradient("solid.png", 128, 128, true, false), {1, 1, 1, 0.5f});
     }},
    {"an opaque picture scaled, plain and faded",
     [](DrawShortcutsTest& t) {
       const std::string path = t.Gradient("rows.png", 211, 97, true, false);
       t.AddPicture({-200, -300}, {320, 240}, path);
       t.AddPicture({150, 200}, {320, 240}, path, {1, 1, 1, 0.5f});
     }},
    {"pictures hanging over the frame's edges",
     [](DrawShortcutsTest& t) {
       const std::string path = t.Gradient("edge.png", 150, 90, false, false);
       t.AddPicture({-540, 0}, {400, 300}, path);
       t.AddPicture({300, 960}, {333, 201}, path);
       t.AddPicture({0, 0}, {1300, 2100}, t.Gradient("over.png", 200, 300, true, false));
     }},
    {"invisible fills, pictures and meshes over a picture",
     [](DrawShortcutsTest& t) {
       const std::string path = t.Gradient("under.png", 80, 80, false, false);
       t.AddPicture({0, 0}, {700, 700}, path);
       t.AddImage(t.canvas, {0, 0}, {900, 900}, {1, 0, 0, 0});
       t.AddPicture({50, 50}, {600, 600}, path, {1, 1, 1, 0});
       t.scene->CreateRoot("Mesh")->AddComponent<InvisibleQuad>()->sprite_path = path;
     }},
    {"a filled and a turned picture over the camera's background",
     [](DrawShortcutsTest& t) {
       t.scene->CreateRoot("Camera")->AddComponent<Camera>()->background = {0.1f, 0.7f, 0.3f, 1};
       const std::string path = t.Gradient("turn.png", 64, 64, false, false);
       Image* filled = t.AddPicture({-150, 0}, {400, 400}, path);
       filled->type = ImageType::Filled;
       filled->fill_amount = 0.6f;
       t.AddPicture({200, 200}, {300, 200}, path)->node()->local_euler.z = 30;
     }},
    {"an opaque picture that leaves a pixel of the frame uncovered",
     [](DrawShortcutsTest& t) {
       t.AddPicture({-1, 0}, {1078, 1920}, t.Gradient("short.png", 120, 200, true, false));
     }},
};

class DrawShortcutsCases : public DrawShortcutsTest, public ::testing::WithParamInterface<ShortcutCase> {};

TEST_P(DrawShortcutsCases, FramesMatchThoseDrawnWithoutThem) {
  GetParam().build(*this);
  ExpectSameFrames(3);  // copies are made from the second frame on
}

INSTANTIATE_TEST_SUITE_P(Table, DrawShortcutsCases, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

// A picture that grows a little every frame is drawn scaled each time and still matches.
TEST_F(DrawShortcutsTest, PictureGrowingEveryFrameMatches) {
  Image* image = AddPicture({0, 0}, {200, 120}, Gradient("grow.png", 90, 50, false, false));
  auto* rt = image->GetComponent<RectTransform>();
  for (int f = 0; f < 4; ++f) {
    rt->size_delta = rt->size_delta + Vec2{13, 7};
    ExpectSameFrames(1);
  }
}

// The frame's opening pictures are drawn from a kept copy while they hold still; every change to them
// (moved, tinted, hidden, another picture, another clear colour) and a mesh that stops or stops
// ending the opening still give the frames drawn without the copy.
TEST_F(DrawShortcutsTest, OpeningThatChangesBetweenFramesMatches) {
  Camera* camera = scene->CreateRoot("Camera")->AddComponent<Camera>();
  const std::string ramp = Gradient("open_ramp.png", 97, 61, false, false);
  const std::string other = Gradient("open_other.png", 64, 40, false, false);
  AddPicture({0, -200}, {1080, 1200}, Gradient("open_half.png", 120, 130, true, false));
  Image* moving = AddPicture({-200, 300}, {517, 333}, ramp);
  Image* tinted = AddPicture({150, -100}, {400, 260}, ramp, {1, 0.5f, 0.25f, 0.6f});
  auto* quad = scene->CreateRoot("Mesh")->AddComponent<InvisibleQuad>();
  quad->sprite_path = ramp;
  quad->alpha = 0.8f;
  Node* over = scene->CreateRoot("Over");
  over->AddComponent<Canvas>();
  Image* after = AddImage(over, {100, 400}, {300, 300}, {0.9f, 0.2f, 0.1f, 0.5f});

  const std::pair<const char*, std::function<void()>> kSteps[] = {
      {"still", [] {}},
      {"moved", [&] { moving->GetComponent<RectTransform>()->anchored_position.x += 10; }},
      {"tinted",
       [&] {
         tinted->color = {0.3f, 1, 1, 0.8f};
       }},
      {"another picture", [&] { moving->sprite = other; }},
      {"another clear colour",
       [&] {
         camera->background = {0.2f, 0.3f, 0.9f, 1};
       }},
      {"mesh hidden, the opening runs on", [&] { quad->alpha = 0; }},
      {"picture after the mesh changed",
       [&] {
         after->color = {0.1f, 0.9f, 0.1f, 0.7f};
       }},
      {"mesh shown again", [&] { quad->alpha = 0.5f; }},
      {"picture hidden", [&] { moving->node()->SetActive(false); }},
  };
  for (const auto& [name, change] : kSteps) {
    SCOPED_TRACE(name);
    change();
    ExpectSameFrames(3);
  }
}

// The frame is kept between draws and only the rectangles around what changed are drawn again; each
// change leaves the frame as a whole redraw gives it, also where a change reaches part of a still
// scaled picture (drawn whole again, as SDL samples those differently through a clip) or a turned one,
// where ops come or go (a longer label, a hidden picture) and where a mesh crosses other pictures.
TEST_F(DrawShortcutsTest, KeptFrameRedrawnWhereItChangedMatches) {
  const std::string ramp = Gradient("kept_ramp.png", 97, 61, false, false);
  const std::string solid = Gradient("kept_solid.png", 64, 64, true, false);
  AddPicture({0, 0}, {1080, 1920}, Gradient("kept_bg.png", 200, 300, true, false));
  Image* turned = AddPicture({0, 100}, {400, 260}, ramp);
  turned->node()->local_euler.z = 20;
  Image* grown = AddPicture({-150, -400}, {150, 90}, ramp, {1, 1, 1, 0.9f});
  Image* moving = AddPicture({-400, 600}, {120, 120}, solid, {0.4f, 0.8f, 1, 0.7f});
  Node* label = canvas->AddChild("Label");
  label->AddComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {700, 120}, {0, -700});
  auto* text = label->AddComponent<Text>();
  text->text = "Mix";
  text->font_size = 60;
  text->color = {1, 1, 0.5f, 1};
  auto* quad = scene->CreateRoot("Mesh")->AddComponent<InvisibleQuad>();
  quad->sprite_path = ramp;
  quad->alpha = 0.8f;
  Node* over = scene->CreateRoot("Over");
  over->AddComponent<Canvas>();
  Image* last = AddImage(over, {300, 300}, {200, 200}, {0.9f, 0.2f, 0.1f, 0.5f});
  // Still pictures drawn scaled after the first mesh (so not from the kept opening), and a change
  // that reaches part of each.
  AddImage(over, {-200, -100}, {333, 211}, {1, 1, 1, 1})->sprite = ramp;
  AddImage(over, {150, 500}, {171, 317}, {1, 0.8f, 0.6f, 0.9f})->sprite = solid;
  Image* crossing = AddImage(over, {-500, 0}, {60, 60}, {0.2f, 1, 0.3f, 0.6f});

  auto move = [](Image* image, Vec2 by) {
    auto* rt = image->GetComponent<RectTransform>();
    rt->anchored_position = rt->anchored_position + by;
  };
  const std::pair<const char*, std::function<void()>> kSteps[] = {
      {"still", [] {}},
      {"a picture moved onto a corner of the turned one",
       [&] {
         move(moving, {330, -380});
       }},
      {"the scaled picture grown under the moving one",
       [&] {
         auto* rt = grown->GetComponent<RectTransform>();
         rt->size_delta = rt->size_delta + Vec2{37, 23};
         move(moving, {-200, -580});
       }},
      {"the mesh moved across the turned picture", [&] { quad->node()->local_position.x += 1.3f; }},
      {"a longer label", [&] { text->text = "Mix it up"; }},
      {"a shorter label", [&] { text->text = "M"; }},
      {"the turned picture turned further", [&] { turned->node()->local_euler.z = 35; }},
      {"a picture in the middle hidden", [&] { moving->node()->SetActive(false); }},
      {"and shown again elsewhere",
       [&] {
         moving->node()->SetActive(true);
         move(moving, {0, 900});
       }},
      {"the last picture over everything moved",
       [&] {
         move(last, {-250, -50});
       }},
      {"a fill moved onto a corner of a still scaled picture",
       [&] {
         move(crossing, {210, -30});
       }},
      {"and across the other one's edge",
       [&] {
         move(crossing, {460, 420});
       }},
  };
  for (const auto& [name, change] : kSteps) {
    SCOPED_TRACE(name);
    change();
    ExpectSameFrames(2);
  }
}

// Meshes keep their layers while they do not change: a still mesh that damage from a moving one
// reaches is blended from its kept layer, and whatever changes about a mesh (moved back to where it
// was, tinted, another picture, one before it hidden so the meshes' places shift) is drawn again.
TEST_F(DrawShortcutsTest, MeshesKeptWhileStillMatch) {
  const std::string ramp = Gradient("mesh_ramp.png", 97, 61, false, false);
  const std::string other = Gradient("mesh_other.png", 64, 40, true, false);
  AddPicture({0, 0}, {1080, 1920}, Gradient("mesh_bg.png", 200, 300, true, false));
  auto add_mesh = [&](const char* name, Vec2 at, float scale) {
    Node* node = scene->CreateRoot(name);
    node->local_position = {at.x, at.y, 0};
    node->local_scale = {scale, scale, 1};
    auto* quad = node->AddComponent<InvisibleQuad>();
    quad->sprite_path = ramp;
    quad->alpha = 0.8f;
    return quad;
  };
  InvisibleQuad* first = add_mesh("First", {-1.5f, 0.5f}, 0.6f);
  InvisibleQuad* still = add_mesh("Still", {0, 0}, 1);
  InvisibleQuad* moving = add_mesh("Moving", {1.2f, -0.7f}, 0.5f);
  const std::pair<const char*, std::function<void()>> kSteps[] = {
      {"all still", [] {}},
      {"one moves over the still one", [&] { moving->node()->local_position.x -= 0.9f; }},
      {"and back where it was", [&] { moving->node()->local_position.x += 0.9f; }},
      {"the still one tinted", [&] { still->alpha = 0.5f; }},
      {"the still one given another picture", [&] { still->sprite_path = other; }},
      {"the first hidden: the others' places shift", [&] { first->node()->SetActive(false); }},
      {"the first shown again", [&] { first->node()->SetActive(true); }},
      {"the moving one turned", [&] { moving->node()->local_euler.z = 25; }},
  };
  for (const auto& [name, change] : kSteps) {
    SCOPED_TRACE(name);
    change();
    ExpectSameFrames(2);
  }
}

}  // namespace
}  // namespace engine::test
