// Screen <-> world conversions of the main camera, agreement with the canvas, and the rect test.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/platform/Device.h"
#include "engine/render/Camera.h"
#include "engine/render/RectUtility.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::test {
namespace {

// Converts points through a camera at two screen sizes and compares them with known values, with
// the canvas's own conversion and with rectangle hits. The fixture supplies an engine, a scene and
// one camera; tests set the device's screen size before converting, since the scale depends on it.
// World y grows upwards and screen y downwards: at 540 x 960, pixel (318, 384) is (318 - 270) / 48
// = 1 across and (480 - 384) / 48 = 2 up.
struct ScreenCase {
  int width, height;
  Vec2 screen;
  Vec2 world;
};

// 540 x 960: 48 pixels a world unit; 800 x 600: 30.
const ScreenCase kScreenCases[] = {
    {540, 960, {270, 480}, {0, 0}}, {540, 960, {0, 0}, {-5.625f, 10}}, {540, 960, {540, 960}, {5.625f, -10}},
    {540, 960, {318, 384}, {1, 2}}, {800, 600, {400, 300}, {0, 0}},    {800, 600, {0, 600}, {-400.0f / 30, -10}},
    {800, 600, {430, 240}, {1, 2}},
};

class CameraTest : public ::testing::Test {
 protected:
  CameraTest() {
    scene = engine.scenes().CreateScene("Test");
    camera = scene->CreateRoot("Main Camera")->AddComponent<Camera>();
  }
  Engine engine;
  Scene* scene;
  Camera* camera;
};

TEST_F(CameraTest, MainCameraIsTheFirstActiveOne) {
  EXPECT_EQ(Camera::main(), camera);
  camera->node()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, ScreenAndWorldConvertExactly) {
  for (const auto& c : kScreenCases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.screen.x << "," << c.screen.y);
    engine.device().set_screen_size(c.width, c.height);
    Vec3 w = camera->ScreenToWorld(c.screen);
    EXPECT_FLOAT_EQ(w.x, c.world.x);
    EXPECT_FLOAT_EQ(w.y, c.world.y);
    Vec2 s = camera->WorldToScreen({c.world.x, c.world.y, 0});
    // Floats near 960 are about 6e-5 apart, so this allows little more than one rounding step.
    EXPECT_NEAR(s.x, c.screen.x, 1e-4);
    EXPECT_NEAR(s.y, c.screen.y, 1e-4);
  }
}

TEST_F(CameraTest, CanvasPointsLandOnTheSameScreenPixelsAsWorldPoints) {
  Node* canvas_node = scene->CreateRoot("Canvas");
  auto* canvas = canvas_node->AddComponent<Canvas>();
  for (auto [w, h] : {std::pair{540, 960}, std::pair{800, 600}}) {
    engine.device().set_screen_size(w, h);
    // The layout has to follow the new screen size before the two routes to a pixel can be
    // compared.
    canvas->LayOut();
    for (Vec2 p : {Vec2{0, 0}, Vec2{-540, 960}, Vec2{300, -450}}) {
      Vec2 via_world = camera->WorldToScreen(canvas_node->LocalToWorld({p.x, p.y, 0}));
      Vec2 direct = canvas->CanvasToScreenPoint(p);
      EXPECT_NEAR(via_world.x, direct.x, 1e-3);
      EXPECT_NEAR(via_world.y, direct.y, 1e-3);
    }
  }
}

TEST_F(CameraTest, RectangleContainsScreenPointWithAndWithoutCamera) {
  engine.device().set_screen_size(540, 960);
  Node* n = scene->CreateRoot("Panel");
  n->local_position = {100, 50, 7};  // depth must not matter: the point is carried onto the plane
  auto* rt = n->AddComponent<RectTransform>();
  // The rectangle spans x 90 to 110 and y 45 to 55, so 115 misses across and 56 misses upwards.
  rt->size_delta = {20, 10};
  // No camera: the screen point is taken as a world point.
  EXPECT_TRUE(RectangleContainsScreenPoint(*rt, {105, 52}, nullptr));
  EXPECT_FALSE(RectangleContainsScreenPoint(*rt, {115, 52}, nullptr));
  EXPECT_FALSE(RectangleContainsScreenPoint(*rt, {105, 56}, nullptr));
  // The span becomes x 95 to 105 and y 40 to 60: (102, 58) is inside only because of the turn, and
  // (108, 52) is outside only because of it.
  n->local_euler.z = 90;  // now 10 wide and 20 tall
  EXPECT_TRUE(RectangleContainsScreenPoint(*rt, {102, 58}, nullptr));
  EXPECT_FALSE(RectangleContainsScreenPoint(*rt, {108, 52}, nullptr));

  // With the camera: world (1, 2) is pixel (318, 384).
  n->local_position = {1, 2, -3};
  n->local_euler.z = 0;
  // One world unit is 48 pixels here, so the edges lie 24 pixels from the centre: an offset of 20
  // hits and 30 misses.
  rt->size_delta = {1, 1};
  EXPECT_TRUE(RectangleContainsScreenPoint(*rt, {318, 384}, camera));
  EXPECT_TRUE(RectangleContainsScreenPoint(*rt, {318 + 20, 384 - 20}, camera));
  EXPECT_FALSE(RectangleContainsScreenPoint(*rt, {318 + 30, 384}, camera));
}

}  // namespace
}  // namespace engine::test
