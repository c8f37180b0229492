// Ending tweens early: by target, by handle, with and without completion, and stale handles.
#include "TweenFixture.h"

namespace engine::test {
namespace {

// Covers what Kill stops, what it completes and what it leaves alone, by target and by handle.
// Start makes a one-second tween on a gauge whose callbacks count into two fields, so a test sees
// from the counters and the gauge value whether a killed tween still ran. One frame is 1/60 s, so
// 60 frames outlast such a tween.
class KillTest : public TweenTest {
 protected:
  int completes = 0, updates = 0;
  TweenHandle Start(Gauge* g, float to) {
    return g->TweenTo(tweens(), to, 1.0).OnComplete([this] { ++completes; }).OnUpdate([this] { ++updates; });
  }
};

TEST_F(KillTest, KillWithoutCompletionRunsNoCallbackAndLeavesTheValue) {
  auto tween = Start(gauge, 5);
  tweens().DelayedCall(
      0.5, [this] { ++completes; }, false, gauge);
  Frames(10);
  const float value = gauge->value;
  const int updates_before = updates;
  // Two, because the delayed call was given the gauge as its target and goes together with the
  // tween.
  EXPECT_EQ(tweens().Kill(gauge), 2);
  Frames(60);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(completes, 0);
  EXPECT_EQ(updates, updates_before);
  EXPECT_EQ(gauge->value, value);
}

TEST_F(KillTest, KillWithCompletionJumpsToTheEndAndRunsCallbacks) {
  Start(gauge, 5).SetLoops(2, LoopType::Yoyo);
  Start(gauge, 7).SetDelay(3);  // not started yet: reads its start value, then jumps
  EXPECT_EQ(tweens().Kill(gauge, true), 2);
  EXPECT_EQ(completes, 2);
  // The first tween ends at 0, since its second yoyo leg comes back, so the 7 has to come from the
  // delayed one.
  EXPECT_EQ(gauge->value, 7.0f);
  EXPECT_EQ(tweens().active_count(), 0u);
}

TEST_F(KillTest, KillOnlyTouchesThatTarget) {
  Gauge* other = node->AddComponent<Gauge>();
  Start(gauge, 5);
  auto kept = Start(other, 5);
  EXPECT_EQ(tweens().Kill(gauge, true), 1);
  EXPECT_TRUE(kept.IsActive());
  EXPECT_EQ(other->value, 0.0f);
  EXPECT_EQ(tweens().Kill(nullptr), 0);
}

TEST_F(KillTest, HandleKillsItsOwnTweenOnly) {
  auto first = Start(gauge, 5);
  auto second = Start(gauge, 5);
  first.Kill(true);
  EXPECT_EQ(completes, 1);
  EXPECT_FALSE(first.IsActive());
  EXPECT_TRUE(second.IsActive());
  first.Kill(true);  // again: harmless
  EXPECT_EQ(completes, 1);
}

TEST_F(KillTest, StaleHandleNeverTouchesTheTweenInItsReusedSlot) {
  auto old = Start(gauge, 5);
  old.Kill();
  Frames(1);  // the slot is swept and free for reuse
  auto fresh = Start(gauge, 9);
  // Without the same slot the rest would prove nothing, hence ASSERT.
  ASSERT_EQ(fresh.id().slot, old.id().slot);
  // Had these reached the new tween, the 5 s delay and endless loops would keep it from completing
  // within 60 frames.
  old.SetEase(Ease::Linear).SetLoops(-1).SetDelay(5);
  old.Kill(true);
  old.Pause();
  EXPECT_FALSE(old.IsActive());
  EXPECT_TRUE(fresh.IsPlaying());
  EXPECT_EQ(completes, 0);
  Frames(60);
  EXPECT_EQ(gauge->value, 9.0f);
  EXPECT_EQ(completes, 1);
}

}  // namespace
}  // namespace engine::test
