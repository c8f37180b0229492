// Easing curves: known values, exact ends and the overshoot of the back curves.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/tween/Ease.h"

namespace engine {
namespace {

// Checks EaseValue in four ways: against a table of known points, at both ends of the curves, for
// the overshoot of the back curves, and with a value outside the enum. EasePoint is one table row:
// a curve, a progress t and the result expected there. The tests share no state and need no
// engine.
struct EasePoint {
  Ease ease;
  float t;
  float expected;
};

TEST(Ease, KnownValues) {
  // The values follow from the formulas. OutQuad at 0.25 is 1 - 0.75 * 0.75 = 0.4375, and OutExpo
  // at 0.5 is 1 - 2^-5 = 0.96875.
  const std::vector<EasePoint> points = {
      {Ease::Linear, 0.25f, 0.25f},    {Ease::Linear, 0.5f, 0.5f},       {Ease::Linear, 0.9f, 0.9f},
      {Ease::OutQuad, 0.25f, 0.4375f}, {Ease::OutQuad, 0.5f, 0.75f},     {Ease::OutQuad, 0.75f, 0.9375f},
      {Ease::InQuad, 0.5f, 0.25f},     {Ease::InOutQuad, 0.25f, 0.125f}, {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},   {Ease::OutCubic, 0.5f, 0.875f},   {Ease::OutSine, 0.5f, 0.70710677f},
      {Ease::InOutSine, 0.5f, 0.5f},   {Ease::OutExpo, 0.5f, 0.96875f},  {Ease::OutBounce, 0.5f, 0.765625f},
  };
  for (const auto& p : points)
    EXPECT_NEAR(EaseValue(p.ease, p.t), p.expected, 1e-6f) << "ease " << int(p.ease) << " at " << p.t;
}

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtExactlyOne) {
  // The loop relies on OutElastic having the highest value in the enum; a curve added after it
  // would go untested here.
  for (int e = 0; e <= int(Ease::OutElastic); ++e) {
    const auto ease = Ease(e);
    EXPECT_EQ(EaseValue(ease, 0.0f), 0.0f) << "ease " << e;
    EXPECT_EQ(EaseValue(ease, 1.0f), 1.0f) << "ease " << e;
    // Out-of-range progress is clamped, so a long frame cannot push a value past its end.
    EXPECT_EQ(EaseValue(ease, -0.5f), 0.0f) << "ease " << e;
    EXPECT_EQ(EaseValue(ease, 1.5f), 1.0f) << "ease " << e;
  }
}

TEST(Ease, BackCurvesOvershootThenLandExactly) {
  // Zero works as the starting point for both, because OutBack has to rise above 1 and InBack has
  // to dip below 0.
  float out_max = 0, in_min = 0;
  for (int i = 1; i < 100; ++i) {
    out_max = std::max(out_max, EaseValue(Ease::OutBack, i / 100.0f));
    in_min = std::min(in_min, EaseValue(Ease::InBack, i / 100.0f));
  }
  EXPECT_GT(out_max, 1.05f);
  EXPECT_LT(out_max, 1.15f);
  EXPECT_LT(in_min, -0.05f);
  EXPECT_EQ(EaseValue(Ease::OutBack, 1.0f), 1.0f);
  EXPECT_EQ(EaseValue(Ease::InBack, 1.0f), 1.0f);
}

TEST(Ease, UnknownEaseCountsAsLinear) { EXPECT_FLOAT_EQ(EaseValue(Ease(200), 0.3f), 0.3f); }

}  // namespace
}  // namespace engine
