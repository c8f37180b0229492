// Listing a frame without any back-end: the walk hands every active drawable its node's place on
// screen, rect and opacity, and what they add is a plain list of fans and meshes in frame pixels,
// naming pictures by the refs the resources gave. A widget of any kind draws without the renderer
// knowing it.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/anim/SkeletonMesh.h"
#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/draw/Glyphs.h"
#include "engine/platform/Device.h"
#include "engine/platform/Resources.h"
#include "engine/render/SceneDraw.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutPass.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"

namespace engine::test {
namespace {

// Every glyph 10 pixels wide and 20 tall at any size; a space is blank.
class FakeGlyphs final : public Glyphs {
 public:
  bool ok() const override { return true; }
  const Glyph* GetGlyph(int pixel_size, char32_t codepoint, std::string_view) override {
    sizes.push_back(pixel_size);
    glyph_ = {codepoint == U' ' ? TextureRef{} : TextureRef{1000 + uint32_t(codepoint)}, 10, 20, 12, 0};
    return &glyph_;
  }
  int LineSkip(int) override { return 20; }
  std::vector<int> sizes;

 private:
  Glyph glyph_;
};

// Pictures get refs in the order they are first asked for; meshes' pictures are counted.
class FakeResources final : public DrawResources {
 public:
  TextureRef Picture(const std::string& path) override {
    auto [it, fresh] = pictures.try_emplace(path, TextureRef{uint32_t(pictures.size() + 1)});
    return it->second;
  }
  TextureRef MeshPicture(const std::string& sprite, std::span<const DrawVertex>, std::span<const int>) override {
    ++mesh_pictures;
    return sprite == "missing" ? TextureRef{} : TextureRef{500};
  }
  Glyphs* glyphs() override { return &font; }
  std::map<std::string, TextureRef> pictures;
  int mesh_pictures = 0;
  FakeGlyphs font;
};

// A widget the engine has never heard of: a diamond of its colour around its node.
class Diamond : public Drawable {
  MIXSTAGE_COMPONENT(Diamond, "Test.Diamond")

 public:
  void Draw(DrawContext& context) const override {
    const Vec2 points[] = {context.to_screen.Apply({0, 0}), context.to_screen.Apply({0, -1}),
                           context.to_screen.Apply({1, 0}), context.to_screen.Apply({0, 1}),
                           context.to_screen.Apply({-1, 0})};
    const Vec2 uvs[5] = {};
    context.AddFan(TextureRef{}, points, uvs, Color{1, 0, 0, context.alpha});
  }
};

// One triangle, opaque or fully transparent, with a picture or in flat colour.
class Triangle : public MeshProvider {
  MIXSTAGE_COMPONENT(Triangle, "Test.Triangle")

 public:
  std::string sprite;
  float alpha = 1;
  std::span<const MeshBatch> Mesh() const override {
    const Color c{0, 1, 0, alpha};
    batch_.sprite = sprite;
    batch_.vertices = {{{0, 0}, c, {0, 1}}, {{1, 0}, c, {1, 1}}, {{0, 1}, c, {0, 0}}};
    batch_.indices = {0, 1, 2};
    return {&batch_, 1};
  }

 private:
  mutable MeshBatch batch_;
};

class SceneDrawTest : public ::testing::Test {
 protected:
  SceneDrawTest() {
    engine.device().set_screen_size(540, 960);
    scene = engine.scenes().CreateScene("Test");
    canvas = scene->CreateRoot("Canvas");
    canvas->AddComponent<Canvas>();
  }

  Node* AddRect(Node* parent, const std::string& name, Vec2 position, Vec2 size) {
    Node* n = parent->AddChild(name);
    n->AddComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, size, position);
    return n;
  }

  // The frame as the walk lists it after the layout pass.
  void List() {
    list.Clear();
    LayoutPass().Run(engine);
    DrawContext context(list, resources, 540, 960);
    context.omit_invisible = omit_invisible;
    SceneDraw().List(engine, CameraView{}, context);
  }

  Engine engine;
  Scene* scene = nullptr;
  Node* canvas = nullptr;
  FakeResources resources;
  DrawList list;
  bool omit_invisible = true;
};

TEST_F(SceneDrawTest, AnImageIsOneFanOverItsRectInFramePixels) {
  Node* n = AddRect(canvas, "Picture", {100, -200}, {200, 100});  // 100 x 50 pixels centred at (320, 580)
  engine.resources().AddAsset<Sprite>("a", std::make_shared<Sprite>(Sprite{"pictures/a.png", 64, 32}));
  auto* image = n->AddComponent<Image>();
  image->sprite = "a";
  image->color = {1, 0.5f, 0, 1};
  List();
  ASSERT_EQ(list.size(), 1u);
  const DrawList::Op& op = list[0];
  EXPECT_EQ(op.kind, DrawList::Kind::Fan);
  EXPECT_EQ(op.texture, resources.pictures.at("pictures/a.png"));
  EXPECT_EQ(op.color, (Rgba8{255, 128, 0, 255}));
  const auto points = list.points(op);
  ASSERT_EQ(points.size(), 4u);
  // Bottom-left, bottom-right, top-right, top-left, with the picture's corners (v down).
  EXPECT_EQ(points[0], (Vec2{270, 605}));
  EXPECT_EQ(points[2], (Vec2{370, 555}));
  EXPECT_EQ(list.uvs(op)[0], (Vec2{0, 1}));
  EXPECT_EQ(list.uvs(op)[2], (Vec2{1, 0}));
  // A pixel of margin round what it covers.
  EXPECT_EQ(op.bounds, (PixelBox{269, 554, 102, 52}));
}

// Canvas groups multiply down the tree and fade every kind of drawable alike; a group at 0 lists
// nothing of its subtree but a child group that ignores its parents; inactive nodes and disabled
// components list nothing.
TEST_F(SceneDrawTest, GroupsFadeWhatIsBelowAndHiddenThingsListNothing) {
  Node* faded = AddRect(canvas, "Faded", {0, 0}, {100, 100});
  faded->AddComponent<CanvasGroup>()->alpha = 0.5f;
  Node* inner = AddRect(faded, "Inner", {0, 0}, {50, 50});
  inner->AddComponent<CanvasGroup>()->alpha = 0.5f;
  inner->AddComponent<Diamond>();
  Node* gone = AddRect(canvas, "Gone", {0, 0}, {100, 100});
  gone->AddComponent<CanvasGroup>()->alpha = 0;
  gone->AddComponent<Diamond>();
  AddRect(gone, "Hidden", {0, 0}, {10, 10})->AddComponent<Diamond>();
  Node* back = AddRect(gone, "Back", {0, 0}, {10, 10});
  auto* own = back->AddComponent<CanvasGroup>();
  own->ignore_parent_groups = true;
  own->alpha = 0.2f;
  back->AddComponent<Diamond>();
  Node* inactive = AddRect(canvas, "Inactive", {0, 0}, {10, 10});
  inactive->AddComponent<Diamond>();
  inactive->SetActive(false);
  AddRect(canvas, "Disabled", {0, 0}, {10, 10})->AddComponent<Diamond>()->SetEnabled(false);
  List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].color.a, 64);  // 0.25
  EXPECT_EQ(list[1].color.a, 51);  // 0.2
}

// A mesh lists its triangles through its node's transform, with the picture the resources chose for
// them; one whose picture is missing lists nothing, and one that is fully transparent is left out
// unless the back-end keeps such meshes.
TEST_F(SceneDrawTest, MeshesListTheirTrianglesInFramePixels) {
  Node* n = scene->CreateRoot("Mesh");
  n->local_position = {1, 1, 0};  // 48 pixels a world unit: (318, 432)
  auto* triangle = n->AddComponent<Triangle>();
  triangle->sprite = "atlas";
  List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].kind, DrawList::Kind::Mesh);
  EXPECT_EQ(list[0].texture, TextureRef{500});
  ASSERT_EQ(list.vertices(list[0]).size(), 3u);
  EXPECT_EQ(list.vertices(list[0])[1].position, (Vec2{366, 432}));
  EXPECT_EQ(list.vertices(list[0])[2].position, (Vec2{318, 384}));
  EXPECT_EQ(list.vertices(list[0])[0].color, (Rgba8{0, 255, 0, 255}));
  EXPECT_EQ(list[0].bounds, (PixelBox{318, 384, 49, 49}));

  triangle->sprite = "missing";
  List();
  EXPECT_TRUE(list.empty());

  triangle->sprite = "";
  triangle->alpha = 0;
  const int asked = resources.mesh_pictures;
  List();
  EXPECT_TRUE(list.empty());
  omit_invisible = false;
  List();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_FALSE(list[0].texture);
  EXPECT_EQ(resources.mesh_pictures, asked) << "a mesh in flat colour asks for no picture";
}

// A text lays out its glyphs from the font's measures at the size it is drawn: one fan a glyph, none
// for a blank, each line aligned in the rect.
TEST_F(SceneDrawTest, TextListsOneFanAVisibleGlyph) {
  Node* n = AddRect(canvas, "Label", {0, 0}, {400, 200});  // 200 x 100 pixels around (270, 480)
  auto* text = n->AddComponent<Text>();
  text->text = "a b";
  text->font_size = 40;  // 20 pixels
  text->alignment = TextAlignment::UpperLeft;
  List();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].texture, TextureRef{1000 + 'a'});
  EXPECT_EQ(list[1].texture, TextureRef{1000 + 'b'});
  EXPECT_EQ(resources.font.sizes.front(), 20);
  // Top-left of the rect; the second glyph two advances on.
  EXPECT_EQ(list.points(list[0])[3], (Vec2{170, 430}));
  EXPECT_EQ(list.points(list[1])[3], (Vec2{194, 430}));
}

}  // namespace
}  // namespace engine::test
