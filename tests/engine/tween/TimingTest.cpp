// When tweens step: the frame after creation, delays, the exact last frame, scaled versus real time.
#include <vector>

#include "TweenFixture.h"

namespace engine::test {
namespace {

// Starts a 1 s tween from inside its own Update, on the frame `on_frame`.
class StartsTweenInUpdate : public Component {
  MIXSTAGE_COMPONENT(StartsTweenInUpdate, "Test.StartsTweenInUpdate")
 public:
  // Compared with frame_count for equality, so the tween starts once. The gauge has to be set
  // before that frame comes.
  int64_t on_frame = 0;
  Gauge* gauge = nullptr;
  TweenHandle tween;

 protected:
  void Update() override {
    if (engine().time().frame_count == on_frame) tween = gauge->TweenTo(engine().tweens(), 10, 1.0);
  }
};

TEST_F(TweenTest, LinearTweenLandsExactlyOnItsEndOnFrameSixty) {
  // 1.1 + (3.3 - 1.1) * 1 is not 3.3 in float: the end must be set, not interpolated.
  gauge->value = 1.1f;
  auto tween = gauge->TweenTo(tweens(), 3.3f, 1.0).SetEase(Ease::Linear);
  Frames(30);
  EXPECT_NEAR(gauge->value, 2.2f, 1e-5f);
  // That makes 59 frames, one short of the second.
  Frames(29);
  EXPECT_TRUE(tween.IsActive());
  EXPECT_LT(gauge->value, 3.3f);
  Frames(1);
  EXPECT_FALSE(tween.IsActive());
  EXPECT_EQ(gauge->value, 3.3f);
  // One write per frame, so setting the exact end replaces the last interpolated write and does
  // not add another.
  EXPECT_EQ(gauge->writes, 60);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  gauge->TweenTo(tweens(), 100, 1.0);
  Frames(30);
  // OutQuad at half time is 1 - 0.5 * 0.5 = 0.75, so 75 of 100; a linear curve would give 50.
  EXPECT_NEAR(gauge->value, 75.0f, 1e-3f);
}

TEST_F(TweenTest, TweenMadeInUpdateTakesItsFirstStepNextFrame) {
  auto* starter = node->AddComponent<StartsTweenInUpdate>();
  starter->gauge = gauge;
  starter->on_frame = 5;
  Frames(5);
  ASSERT_TRUE(starter->tween.IsActive());
  EXPECT_EQ(gauge->writes, 0);
  Frames(59);  // frame 64
  EXPECT_TRUE(starter->tween.IsActive());
  Frames(1);  // frame 65 = 5 + 60
  EXPECT_FALSE(starter->tween.IsActive());
  EXPECT_EQ(gauge->value, 10.0f);
}

TEST_F(TweenTest, DelayReadsTheStartValueWhenItRunsOut) {
  bool done = false;
  gauge->value = 1;
  gauge->TweenTo(tweens(), 3, 1.0).SetDelay(0.5).SetEase(Ease::Linear).OnComplete([&] { done = true; });
  Frames(15);
  EXPECT_EQ(gauge->writes, 0);  // untouched while waiting
  gauge->value = 2;             // someone else moves it during the delay
  Frames(15);                   // 0.5 s: the tween starts from 2
  EXPECT_NEAR(gauge->value, 2.0f, 1e-5f);
  Frames(30);
  // Halfway from 2 to 3. Had the start value 1 been read at creation, this would be 1 + 2 * 0.5 =
  // 2.0.
  EXPECT_NEAR(gauge->value, 2.5f, 1e-5f);
  Frames(29);
  EXPECT_FALSE(done);
  Frames(1);  // 1.5 s
  EXPECT_TRUE(done);
  EXPECT_EQ(gauge->value, 3.0f);
}

TEST_F(TweenTest, TimeScaleZeroFreezesScaledTweensOnly) {
  Gauge* real = node->AddComponent<Gauge>();
  int scaled_calls = 0, real_calls = 0;
  auto scaled_tween = gauge->TweenTo(tweens(), 1, 1.0);
  auto real_tween = real->TweenTo(tweens(), 1, 1.0).SetUpdate(true);
  tweens().DelayedCall(0.5, [&] { ++scaled_calls; });
  tweens().DelayedCall(
      0.5, [&] { ++real_calls; }, /*realtime=*/true);
  // 0.1 s, so the tweens and both delayed calls are under way when time stops.
  Frames(6);
  const float frozen_at = gauge->value;
  engine.time().time_scale = 0;
  // In real time 66 frames have now passed, which is beyond both 0.5 s and 1 s, while the scaled
  // tweens still stand at frame 6.
  Frames(60);
  EXPECT_EQ(gauge->value, frozen_at);
  EXPECT_TRUE(scaled_tween.IsActive());
  EXPECT_EQ(scaled_calls, 0);
  EXPECT_FALSE(real_tween.IsActive());
  EXPECT_EQ(real->value, 1.0f);
  EXPECT_EQ(real_calls, 1);
  engine.time().time_scale = 1;
  // 6 + 54 = 60 scaled frames: the frozen stretch counts for nothing and the tween resumes where
  // it stood.
  Frames(54);
  EXPECT_FALSE(scaled_tween.IsActive());
  EXPECT_EQ(scaled_calls, 1);
}

TEST_F(TweenTest, DelayedCallsRunOnTheirFrame) {
  struct Case {
    double seconds;
    int frame;
  };
  // A delay of 0 still waits for the next frame and does not run inside DelayedCall.
  for (const Case& c : std::vector<Case>{{0.0, 1}, {0.5, 30}, {1.0, 60}, {2.0, 120}}) {
    // Taken again for each case, because the frame count carries on from the case before.
    const int64_t start = engine.time().frame_count;
    int64_t ran_on = -1;
    tweens().DelayedCall(c.seconds, [&] { ran_on = engine.time().frame_count; });
    Frames(c.frame + 1);
    EXPECT_EQ(ran_on - start, c.frame) << c.seconds << " s";
  }
}

TEST_F(TweenTest, PausedTweenHoldsItsValue) {
  auto tween = gauge->TweenTo(tweens(), 1, 1.0).SetEase(Ease::Linear);
  Frames(30);
  tween.Pause();
  EXPECT_FALSE(tween.IsPlaying());
  Frames(30);
  EXPECT_NEAR(gauge->value, 0.5f, 1e-5f);
  tween.Play();
  // 30 frames before the pause and 30 after it make up the full second; the 30 paused frames do
  // not count.
  Frames(30);
  EXPECT_EQ(gauge->value, 1.0f);
}

}  // namespace
}  // namespace engine::test
