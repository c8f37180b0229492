// RectTransform layout against the canvas and nested rects, and the screen <-> canvas conversions.
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/core/Fields.h"
#include "engine/ui/LayoutPass.h"

namespace engine::test {
namespace {

struct LayoutCase {
  const char* name;
  Vec2 anchor_min, anchor_max, pivot, size_delta, anchored_position;
  Rect expected_rect;      // relative to the pivot
  Vec2 expected_position;  // pivot in the parent's units (from the parent's pivot)
};

// Parameterised test names and failure messages show the case by its name.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// Parent: 400 x 200 with its pivot at its bottom-left corner, so its rect is (0, 0, 400, 200).
const LayoutCase kLayoutCases[] = {
    {"centred fixed size",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {100, 50},
     {0, 0},
     {-50, -25, 100, 50},
     {200, 100}},
    {"centred with offset",
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {0.5f, 0.5f},
     {100, 50},
     {30, -10},
     {-50, -25, 100, 50},
     {230, 90}},
    {"stretch fills", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {-200, -100, 400, 200}, {200, 100}},
    {"stretch with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {-40, -20}, {0, 0}, {-180, -90, 360, 180}, {200, 100}},
    {"top-left corner, pivot top-left", {0, 1}, {0, 1}, {0, 1}, {80, 60}, {10, -10}, {0, -60, 80, 60}, {10, 190}},
    {"bottom-right pivot", {1, 0}, {1, 0}, {1, 0}, {80, 60}, {0, 0}, {-80, 0, 80, 60}, {400, 0}},
    {"horizontal stretch, top strip", {0, 1}, {1, 1}, {0.5f, 1}, {0, 50}, {0, 0}, {-200, -50, 400, 50}, {200, 200}},
    {"pivot off centre on a stretch", {0.25f, 0}, {0.75f, 1}, {0, 0}, {0, 0}, {5, 5}, {0, 0, 200, 200}, {105, 5}},
};

class RectLayoutTest : public UiFixture, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(RectLayoutTest, RectAndPositionFollowAnchorsPivotAndSize) {
  const LayoutCase& c = GetParam();
  Node* parent = canvas->AddChild("Parent");
  auto* prt = parent->AddComponent<RectTransform>();
  prt->SetFixed({0.5f, 0.5f}, {400, 200});
  prt->pivot = {0, 0};
  Node* child = parent->AddChild("Child");
  auto* rt = child->AddComponent<RectTransform>();
  rt->anchor_min = c.anchor_min;
  rt->anchor_max = c.anchor_max;
  rt->pivot = c.pivot;
  rt->size_delta = c.size_delta;
  rt->anchored_position = c.anchored_position;

  EXPECT_EQ(rt->LayOut(), c.expected_rect);
  EXPECT_EQ(rt->rect(), c.expected_rect);
  EXPECT_FLOAT_EQ(child->local_position.x, c.expected_position.x);
  EXPECT_FLOAT_EQ(child->local_position.y, c.expected_position.y);
}

INSTANTIATE_TEST_SUITE_P(Table, RectLayoutTest, ::testing::ValuesIn(kLayoutCases), [](const auto& info) {
  std::string n = info.param.name;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
});

using RectTransformTest = UiFixture;

TEST_F(RectTransformTest, CanvasSpansTheScreenHeightAndFollowsTheAspect) {
  auto* c = canvas->GetComponent<Canvas>();
  EXPECT_EQ(c->rect(), (Rect{-540, -960, 1080, 1920}));
  engine.device().set_screen_size(800, 600);
  EXPECT_FLOAT_EQ(c->rect().width, 1920.0f * 800 / 600);
  EXPECT_FLOAT_EQ(c->rect().height, 1920);
  canvas->local_scale = {1, 1, 1};
  EXPECT_EQ(c->LayOut(), c->rect());
  EXPECT_FLOAT_EQ(canvas->local_scale.x, 20.0f / 1920);
}

TEST_F(RectTransformTest, WorldCornersOfAFullScreenRectAreTheCameraEdges) {
  Node* full = canvas->AddChild("Full");
  full->AddComponent<RectTransform>()->Stretch();
  auto corners = full->GetComponent<RectTransform>()->GetWorldCorners();
  // 20 world units tall, 9:16 wide; bottom-left, top-left, top-right, bottom-right.
  EXPECT_NEAR(corners[0].x, -5.625f, 1e-5);
  // Corners 0 and 2 lie opposite each other, so checking these two fixes the whole upright
  // rectangle.
  EXPECT_NEAR(corners[0].y, -10, 1e-5);
  EXPECT_NEAR(corners[2].x, 5.625f, 1e-5);
  EXPECT_NEAR(corners[2].y, 10, 1e-5);
}

TEST_F(RectTransformTest, LayingOutARectLaysOutChangedAncestors) {
  Node* parent = AddElement(canvas, "Parent", {0, 0}, {200, 200});
  Node* child = AddElement(parent, "Child", {0, 0}, {50, 50});
  child->GetComponent<RectTransform>()->LayOut();
  parent->GetComponent<RectTransform>()->anchored_position = {300, 100};
  // Only the child is laid out; its world position must already include the parent's move.
  child->GetComponent<RectTransform>()->LayOut();
  EXPECT_NEAR(child->position().x, 300 * 20.0f / 1920, 1e-5);
  EXPECT_NEAR(child->position().y, 100 * 20.0f / 1920, 1e-5);
}

// Reading a rect is a read: the node stays where the last layout put it, with the rect it had then,
// until a layout places it again.
TEST_F(RectTransformTest, ReadingTheRectMovesNothing) {
  Node* box = AddElement(canvas, "Box", {10, 20}, {100, 60});
  auto* rt = box->GetComponent<RectTransform>();
  rt->LayOut();
  rt->anchored_position = {300, 100};
  rt->size_delta = {40, 40};
  EXPECT_EQ(rt->rect(), (Rect{-50, -30, 100, 60}));
  EXPECT_EQ(box->local_position, (Vec3{10, 20, 0}));
  rt->LayOut();
  EXPECT_EQ(rt->rect(), (Rect{-20, -20, 40, 40}));
  EXPECT_EQ(box->local_position, (Vec3{300, 100, 0}));
}

// The frame's layout pass places every active rect, parents first, in one walk: a child whose parent
// moved lands in the parent's new rect, a canvas is put back at the camera, a plain node under a rect
// keeps its position, and an inactive subtree is left as it was.
TEST_F(RectTransformTest, LayoutPassPlacesEveryActiveRectParentsFirst) {
  Node* parent = AddElement(canvas, "Parent", {0, 0}, {200, 200});
  Node* child = parent->AddChild("Child");
  auto* child_rt = child->AddComponent<RectTransform>();
  child_rt->anchor_min = {1, 1};
  child_rt->anchor_max = {1, 1};
  child_rt->size_delta = {20, 20};
  Node* plain = parent->AddChild("Plain");
  plain->local_position = {7, 8, 0};
  Node* under_plain = plain->AddChild("UnderPlain");
  under_plain->AddComponent<RectTransform>()->anchored_position = {5, 5};
  under_plain->local_position = {1, 2, 0};
  Node* hidden = AddElement(canvas, "Hidden", {50, 50}, {10, 10});
  hidden->SetActive(false);
  hidden->local_position = {-1, -1, 0};
  parent->GetComponent<RectTransform>()->anchored_position = {300, 100};
  canvas->local_position = {3, 3, 0};

  LayoutPass().Run(engine);
  EXPECT_EQ(canvas->local_position, (Vec3{0, 0, 0}));
  EXPECT_EQ(parent->local_position, (Vec3{300, 100, 0}));
  EXPECT_EQ(child->local_position, (Vec3{100, 100, 0}));  // the parent's top-right corner
  EXPECT_EQ(child_rt->rect(), (Rect{-10, -10, 20, 20}));
  EXPECT_EQ(plain->local_position, (Vec3{7, 8, 0}));
  EXPECT_EQ(under_plain->local_position, (Vec3{1, 2, 0}));
  EXPECT_EQ(hidden->local_position, (Vec3{-1, -1, 0}));
}

TEST_F(RectTransformTest, DumpShowsTheLaidOutRect) {
  Node* n = AddElement(canvas, "Box", {10, 20}, {100, 60});
  Json dump = DumpFields(*n->GetComponent<RectTransform>());
  EXPECT_EQ(dump["rect"]["width"], 100);
  // The rect is relative to the centred pivot, so x is minus half the width and the element's own
  // offset of 10 does not appear in it.
  EXPECT_EQ(dump["rect"]["x"], -50);
  EXPECT_EQ(dump["anchored_position"], Json::parse("[10.0, 20.0]")) << dump.dump();
}

struct ConversionCase {
  int width, height;
  Vec2 screen, canvas;
};

const ConversionCase kConversions[] = {
    {540, 960, {270, 480}, {0, 0}},       {540, 960, {0, 0}, {-540, 960}}, {540, 960, {540, 960}, {540, -960}},
    {540, 960, {135, 720}, {-270, -480}}, {800, 600, {400, 300}, {0, 0}},  {800, 600, {0, 0}, {-1280, 960}},
    {800, 600, {800, 450}, {1280, -480}},
};

TEST(CanvasConversion, ScreenAndCanvasConvertExactlyBothWays) {
  for (const auto& c : kConversions) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.screen.x << "," << c.screen.y);
    Vec2 canvas = ScreenToCanvas(c.screen, c.width, c.height);
    EXPECT_FLOAT_EQ(canvas.x, c.canvas.x);
    EXPECT_FLOAT_EQ(canvas.y, c.canvas.y);
    // Starts from the table's canvas point and not from the result above, so errors in the two
    // directions cannot cancel out.
    Vec2 back = CanvasToScreen(c.canvas, c.width, c.height);
    EXPECT_FLOAT_EQ(back.x, c.screen.x);
    EXPECT_FLOAT_EQ(back.y, c.screen.y);
  }
}

}  // namespace
}  // namespace engine::test
