// Loops: there-and-back, restart, endless, and where each leaves the value.
#include "TweenFixture.h"

namespace engine::test {
namespace {

TEST_F(TweenTest, TwoYoyoLoopsGoThereAndBackInTwoSeconds) {
  int completed = 0;
  auto tween = tweens().Scale(node, 1.1f, 1.0).SetLoops(2, LoopType::Yoyo).OnComplete([&] { ++completed; });
  Frames(60);
  EXPECT_FLOAT_EQ(node->local_scale.x, 1.1f);
  EXPECT_TRUE(tween.IsActive());
  Frames(30);
  EXPECT_GT(node->local_scale.x, 1.0f);
  EXPECT_LT(node->local_scale.x, 1.1f);
  Frames(30);
  EXPECT_EQ(node->local_scale, Vec3(1, 1, 1));
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, RestartLoopsReplayFromTheStartValue) {
  auto tween = gauge->TweenTo(tweens(), 1, 1.0).SetEase(Ease::Linear).SetLoops(3);
  Frames(90);
  EXPECT_NEAR(gauge->value, 0.5f, 1e-5f);
  Frames(90);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(gauge->value, 1.0f);
}

TEST_F(TweenTest, EndlessLoopsNeverComplete) {
  bool completed = false;
  auto tween = gauge->TweenTo(tweens(), 1, 0.5).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { completed = true; });
  Frames(600);
  EXPECT_TRUE(tween.IsActive());
  EXPECT_FALSE(completed);
  EXPECT_NEAR(gauge->value, 0.0f, 1e-4f);  // an even number of legs: back at the start
}

TEST_F(TweenTest, LongFrameCrossingSeveralLoopsStillEndsExactly) {
  auto tween = gauge->TweenTo(tweens(), 4, 0.1).SetLoops(3, LoopType::Yoyo);
  engine.loop().Step(1.0);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(gauge->value, 4.0f);  // odd count of legs ends at the far end
}

}  // namespace
}  // namespace engine::test
