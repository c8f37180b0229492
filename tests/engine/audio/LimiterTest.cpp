// The master limiter: how a signal is cut into blocks never changes what comes out, quiet material
// passes bit-exact, and peaks anywhere in a block are held to the ceiling.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/Limiter.h"

namespace engine {
namespace {

constexpr int kFrames = 120000;  // two and a half seconds

// Quiet stereo, a burst well above the ceiling starting at an odd frame, a lone peak on the last
// frame of a 512-frame block, then quiet again while the gain recovers.
std::vector<float> Programme() {
  std::vector<float> s(2 * kFrames);
  for (size_t f = 0; f < kFrames; ++f) {
    const float tone = 0.3f * std::sin(0.05f * float(f));
    s[2 * f] = tone;
    s[2 * f + 1] = -tone;
  }
  for (size_t f = 1001; f < 1400; ++f) s[2 * f] *= 4.5f;
  s[2 * 2047 + 1] = -1.7f;
  return s;
}

std::vector<float> Limited(int block) {
  std::vector<float> s = Programme();
  Limiter limiter;
  const int frames = int(s.size() / 2);
  for (int at = 0; at < frames; at += block) limiter.Process(s.data() + 2 * at, std::min(block, frames - at));
  return s;
}

TEST(Limiter, BlocksOfAnySizeGiveTheSameSamples) {
  const std::vector<float> one_by_one = Limited(1);
  for (int block : {7, 256, 512, 4096, kFrames}) {
    const std::vector<float> out = Limited(block);
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], one_by_one[i]) << "blocks of " << block << ", sample " << i;
  }
}

TEST(Limiter, QuietPassesUntouchedAndPeaksStayUnderTheCeiling) {
  const std::vector<float> in = Programme(), out = Limited(512);
  for (size_t i = 0; i < 2 * 1001; ++i) ASSERT_EQ(out[i], in[i]) << i;
  for (size_t i = 0; i < out.size(); ++i) ASSERT_LE(std::fabs(out[i]), Limiter::kCeiling * 1.000001f) << i;
  EXPECT_LT(std::fabs(out[2 * 2047 + 1]), 1.0f) << "the peak on a block's last frame is caught";
  // Two seconds after the burst the gain is back at exactly 1 and the tone is as it came.
  for (size_t i = 2 * 100000; i < out.size(); ++i) ASSERT_EQ(out[i], in[i]) << i;
}

}  // namespace
}  // namespace engine
