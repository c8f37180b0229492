// Weak targets and callbacks that change the set of tweens while it is being stepped.
#include "TweenFixture.h"

namespace engine::test {
namespace {

// Checks that the tween manager copes when its set of tweens changes underneath it: a target is
// destroyed, or a callback creates, kills or throws while tweens are being stepped. The callbacks
// write into locals captured by reference, and the tests read those back after running a number of
// 1/60 s frames.
TEST_F(TweenTest, DestroyedTargetsTweenIsDroppedWithoutTouchingIt) {
  int writes = 0, callbacks = 0;
  Node* doomed = scene->CreateRoot("Doomed");
  tweens()
      .Vec3To(
          doomed, [doomed] { return doomed->local_scale; },
          [doomed, &writes](Vec3 v) {
            doomed->local_scale = v;
            ++writes;
          },
          {2, 2, 2}, 1.0)
      .OnUpdate([&] { ++callbacks; })
      .OnComplete([&] { ++callbacks; });
  // The last argument ties the call to the node, so it has to vanish with the node just as the
  // tween does.
  tweens().DelayedCall(
      0.5, [&] { ++callbacks; }, false, doomed);
  Frames(10);
  const int writes_before = writes, callbacks_before = callbacks;
  DestroyImmediate(doomed);  // memory released now: touching it would be a use after free
  Frames(60);
  EXPECT_EQ(writes, writes_before);
  EXPECT_EQ(callbacks, callbacks_before);
  EXPECT_EQ(tweens().active_count(), 0u);
}

TEST_F(TweenTest, TweenCreatedInACallbackStartsOnTheNextFrame) {
  TweenHandle chained;
  int64_t chained_at = 0;
  gauge->TweenTo(tweens(), 1, 0.5).OnComplete([&] {
    chained_at = engine.time().frame_count;
    chained = gauge->TweenTo(tweens(), 0, 0.5).SetEase(Ease::Linear);
  });
  Frames(30);
  EXPECT_EQ(chained_at, 30);
  EXPECT_EQ(gauge->value, 1.0f);  // the new tween has not stepped yet
  Frames(15);
  // 15 of the 30 frames of a linear run from 1 to 0 leave 0.5. A step taken on the creating frame
  // would already be past that.
  EXPECT_NEAR(gauge->value, 0.5f, 1e-5f);
  Frames(15);
  EXPECT_FALSE(chained.IsActive());
  EXPECT_EQ(gauge->value, 0.0f);
}

TEST_F(TweenTest, CallbacksMayKillOtherTweensAndThemselves) {
  Gauge* other = node->AddComponent<Gauge>();
  int other_completes = 0, self_updates = 0;
  auto victim = other->TweenTo(tweens(), 1, 1.0).OnComplete([&] { ++other_completes; });
  // Declared before it is assigned so that the callback can capture it by reference; the callback
  // first runs in Frames, when the handle is set.
  TweenHandle self;
  self = gauge->TweenTo(tweens(), 1, 1.0).OnUpdate([&] {
    ++self_updates;
    if (self_updates == 1) victim.Kill();
    if (self_updates == 3) self.Kill();
  });
  // A completion callback that kills its own target again must not recurse into itself.
  int reentrant_completes = 0;
  Gauge* third = node->AddComponent<Gauge>();
  third->TweenTo(tweens(), 1, 0.1).OnComplete([&] {
    ++reentrant_completes;
    tweens().Kill(third, true);
  });
  Frames(60);
  EXPECT_FALSE(victim.IsActive());
  EXPECT_EQ(other_completes, 0);
  EXPECT_EQ(self_updates, 3);
  EXPECT_FALSE(self.IsActive());
  EXPECT_EQ(reentrant_completes, 1);
  EXPECT_EQ(tweens().active_count(), 0u);
}

TEST_F(TweenTest, KillWithCompletionLeavesTweensItsCallbacksCreate) {
  TweenHandle follow_up;
  gauge->TweenTo(tweens(), 1, 1.0).OnComplete([&] { follow_up = gauge->TweenTo(tweens(), 3, 1.0); });
  // The count is 1: the tween made by the callback is not swept up by the Kill that caused it,
  // although it has the same target.
  EXPECT_EQ(tweens().Kill(gauge, true), 1);
  EXPECT_TRUE(follow_up.IsActive());
  Frames(60);
  EXPECT_EQ(gauge->value, 3.0f);
}

TEST_F(TweenTest, ThrowingCallbackIsLoggedAndEndsOnlyItsTween) {
  LogCapture captured;
  int fine_updates = 0;
  auto bad = gauge->TweenTo(tweens(), 1, 1.0).OnUpdate([] { throw std::runtime_error("boom"); });
  auto good = gauge->TweenTo(tweens(), 1, 1.0).OnUpdate([&] { ++fine_updates; });
  Frames(3);
  EXPECT_FALSE(bad.IsActive());
  EXPECT_TRUE(good.IsActive());
  EXPECT_EQ(fine_updates, 3);
  // One entry after three frames shows that the throwing callback was not called again.
  EXPECT_EQ(captured.Count(LogLevel::Exception), 1);
  EXPECT_TRUE(captured.HasContaining(LogLevel::Exception, "boom"));
}

}  // namespace
}  // namespace engine::test
