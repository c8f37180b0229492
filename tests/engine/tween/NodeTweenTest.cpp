// Node helpers: scale, world and local position, and the relative turn about z.
#include "TweenFixture.h"

namespace engine::test {
namespace {

// Runs the node helpers for a fixed number of frames and compares the node's transform with values
// worked out by hand. Relative turns are checked against the angle they start from, and moves
// against both world and local position.
TEST_F(TweenTest, RotatingByMinus360TurnsClockwiseAndEndsWhereItStarted) {
  node->local_euler.z = 30;
  auto tween = tweens().RotateLocalZBy(node, -360, 2.0).SetEase(Ease::Linear);
  Frames(30);
  EXPECT_NEAR(node->local_euler.z, 30 - 90, 1e-3f);
  Frames(30);
  EXPECT_NEAR(node->local_euler.z, 30 - 180, 1e-3f);
  Frames(60);
  EXPECT_FALSE(tween.IsActive());
  // The end is exactly the start angle, not 30 - 360 = -330, although the steps on the way run
  // below zero.
  EXPECT_EQ(node->local_euler.z, 30.0f);
}

TEST_F(TweenTest, RotationIsRelativeToTheAngleAtStart) {
  tweens().RotateLocalZBy(node, 90, 1.0).SetDelay(0.5);
  Frames(10);
  // Changed on frame 10 of a 30-frame delay, so the turn ends at 45 + 90 = 135 and not at 90.
  node->local_euler.z = 45;
  Frames(80);
  EXPECT_EQ(node->local_euler.z, 135.0f);
}

TEST_F(TweenTest, MoveTargetsWorldPositionUnderAMovedParent) {
  Node* child = node->AddChild("Child");
  node->local_position = {10, 0, 0};
  node->local_scale = {2, 2, 1};
  tweens().Move(child, {14, 6, 0}, 0.5);
  tweens().MoveLocal(node, {10, 0, 0}, 0.5);  // the parent holds still
  Frames(30);
  EXPECT_NEAR(child->position().x, 14.0f, 1e-4f);
  EXPECT_NEAR(child->position().y, 6.0f, 1e-4f);
  // Undoes the parent's offset and scale: (14 - 10) / 2 = 2.
  EXPECT_NEAR(child->local_position.x, 2.0f, 1e-4f);
}

TEST_F(TweenTest, UniformScaleAndCounter) {
  std::vector<int> seen;
  tweens().Scale(node, 2.0f, 1.0);
  tweens().Counter(gauge, 0, 5, 1.0, [&](int v) { seen.push_back(v); }).SetEase(Ease::Linear);
  Frames(60);
  EXPECT_EQ(node->local_scale, Vec3(2, 2, 2));
  // 60 steps give six entries, so the callback runs when the whole number changes and not on each
  // frame.
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(TweenTest, NullNodeGivesAnInactiveHandleAndAnError) {
  LogCapture captured;
  EXPECT_FALSE(tweens().Scale(nullptr, 2.0f, 1.0).SetLoops(3).IsActive());
  EXPECT_TRUE(captured.HasContaining(LogLevel::Error, "Scale"));
}

}  // namespace
}  // namespace engine::test
