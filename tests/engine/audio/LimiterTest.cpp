// The master limiter: how a signal is cut into blocks never changes what comes out, quiet material
// passes bit-exact, peaks anywhere in a block are held to the ceiling, and the block-wise gain stays
// with the frame-by-frame one it replaced (kept as SerialLimiter) on awkward material.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "SerialLimiter.h"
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
    for (size_t i = 0; i < out.size(); ++i)
      ASSERT_EQ(out[i], one_by_one[i]) << "blocks of " << block << ", sample " << i;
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

// --- against the frame-by-frame limiter ---

constexpr int kOracleFrames = 60000;  // 1.25 s: a full release to a gain of exactly 1 and then some

// The sample as the mix is written to 16 bits (Wav.cpp): clamped to [-1, 1], scaled by 32767, rounded.
long To16(float s) { return std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f); }

struct Awkward {
  const char* name;
  std::function<void(std::vector<float>&)> make;  // fills kOracleFrames stereo frames
};

void Tone(std::vector<float>& s, float level, float step) {
  for (int f = 0; f < kOracleFrames; ++f) {
    s[2 * f] = level * std::sin(step * float(f));
    s[2 * f + 1] = level * std::cos(1.01f * step * float(f));
  }
}

// A deep spike, then late in its release (at a reduction of about 0.006, where the frame-by-frame
// limiter is still not far off) a peak `apart` from the gain the frame-by-frame limiter has recovered
// to by then: just above it sets that gain, just under it does not, and the release that follows
// shows the difference when it gets back to 1.
void CloseCall(std::vector<float>& s, double apart) {
  Tone(s, 0.5f, 0.05f);
  s[2 * 1000] = 1.5f;
  constexpr int kAt = 21250;
  std::vector<float> before(s.begin(), s.begin() + 2 * kAt);
  testing::SerialLimiter serial;
  serial.Process(before.data(), kAt);
  const double release = static_cast<float>(1.0 - std::exp(-1.0 / (Limiter::kReleaseSeconds * kAudioSampleRate)));
  const double recovered = serial.gain() + (1 - serial.gain()) * release;
  s[2 * kAt] = static_cast<float>(Limiter::kCeiling / (recovered - apart));
}

const Awkward kAwkward[] = {
    {"a peak 8e-6 above the recovered gain, late in a release", [](auto& s) { CloseCall(s, 8e-6); }},
    {"a peak 2e-7 above the recovered gain, late in a release", [](auto& s) { CloseCall(s, 2e-7); }},
    {"a peak 2e-7 under the recovered gain, late in a release", [](auto& s) { CloseCall(s, -2e-7); }},
    {"a lone spike in quiet material",
     [](auto& s) {
       Tone(s, 0.3f, 0.05f);
       s[2 * 1000] = 1.5f;
     }},
    {"a spike on a block's first frame",
     [](auto& s) {
       Tone(s, 0.5f, 0.05f);
       s[2 * 1024 + 1] = -1.25f;
     }},
    {"a spike on a block's last frame",
     [](auto& s) {
       Tone(s, 0.5f, 0.05f);
       s[2 * 1023] = 1.25f;
     }},
    {"spikes on both sides of a block's edge",
     [](auto& s) {
       Tone(s, 0.5f, 0.05f);
       s[2 * 511] = 1.2f;
       s[2 * 512] = 1.3f;
     }},
    {"a huge spike: the gain goes under 0.5",
     [](auto& s) {
       Tone(s, 0.2f, 0.05f);
       s[2 * 700] = 9.0f;
     }},
    {"loud material just under the ceiling",
     [](auto& s) {
       Tone(s, 0.88f, 0.013f);
       s[2 * 1000] = 0.95f;
     }},
    {"a peak exactly at the ceiling and one float above",
     [](auto& s) {
       Tone(s, 0.6f, 0.05f);
       s[2 * 3000] = Limiter::kCeiling;
       s[2 * 5000 + 1] = -std::nextafter(Limiter::kCeiling, 2.0f);
     }},
    {"a sustained tone well above the ceiling", [](auto& s) { Tone(s, 1.9f, 0.02f); }},
    {"loud and quiet alternating every 4000 frames",
     [](auto& s) {
       Tone(s, 0.6f, 0.05f);
       for (int f = 0; f < kOracleFrames; ++f)
         if ((f / 4000) % 2 == 0) s[2 * f] *= 2, s[2 * f + 1] *= 2;
     }},
    {"NaN and infinite samples among peaks",
     [](auto& s) {
       Tone(s, 0.8f, 0.05f);
       s[2 * 3000] = std::numeric_limits<float>::quiet_NaN();                    // one side NaN: the other is the peak
       s[2 * 3001] = s[2 * 3001 + 1] = std::numeric_limits<float>::quiet_NaN();  // both: passed over
       s[2 * 3002] = 1.2f;
       s[2 * 6000 + 1] = -std::numeric_limits<float>::infinity();
     }},
    {"peaks rising every frame: each one sets the gain",
     [](auto& s) {
       Tone(s, 0.3f, 0.05f);
       std::mt19937 random(3);
       std::uniform_real_distribution<float> jitter(0, 1e-4f);
       for (int f = 2000; f < 12000; ++f)
         s[2 * f + f % 2] = (f % 2 ? -1 : 1) * (0.9f + 1e-4f * float(f - 2000) + jitter(random));
     }},
    {"a constant level just above the ceiling: every peak a close call",
     [](auto& s) {
       for (int f = 0; f < kOracleFrames; ++f) s[2 * f] = s[2 * f + 1] = f % 3 ? 0.9f : 0.9f + 1e-6f * float(f % 7);
     }},
    {"peaks during a release's last frames, shallow and deep",
     [](auto& s) {
       Tone(s, 0.5f, 0.05f);
       s[2 * 1000] = 1.5f;
       s[2 * 20000] = 0.8915f;
       s[2 * 21000 + 1] = -1.3f;
       s[2 * 33000] = 0.8913f;
     }},
    {"noise around the ceiling",
     [](auto& s) {
       std::mt19937 random(5);
       std::normal_distribution<float> noise(0, 0.35f);
       for (float& x : s) x = noise(random);
     }},
};

// Runs a programme through both limiters, the block-wise one in the mixer's 512-frame blocks, the
// frame-by-frame one a frame at a time, keeping every frame's gain.
struct Compared {
  std::vector<float> in, ours, oracle, our_gain, oracle_gain;
  explicit Compared(const Awkward& c) : in(2 * kOracleFrames) {
    c.make(in);
    ours = oracle = in;
    Limiter limiter;
    testing::SerialLimiter serial;
    for (int f = 0; f < kOracleFrames; ++f) {
      if (f % 512 == 0) limiter.Process(ours.data() + 2 * f, std::min(512, kOracleFrames - f));
      serial.Process(oracle.data() + 2 * f, 1);
      oracle_gain.push_back(serial.gain());
    }
    Limiter again;  // the same output frame by frame (see BlocksOfAnySizeGiveTheSameSamples), for the gains
    std::vector<float> copy = in;
    for (int f = 0; f < kOracleFrames; ++f) {
      again.Process(copy.data() + 2 * f, 1);
      our_gain.push_back(again.gain());
    }
  }
};

TEST(Limiter, AgreesWithTheFrameByFrameLimiterOnAwkwardMaterial) {
  for (const Awkward& c : kAwkward) {
    SCOPED_TRACE(c.name);
    const Compared r(c);
    double largest = 0;
    for (size_t i = 0; i < r.in.size(); ++i) {
      const size_t f = i / 2;
      const float ours = r.ours[i], oracle = r.oracle[i];
      ASSERT_EQ(std::isnan(ours), std::isnan(oracle)) << "sample " << i;
      if (std::isnan(oracle)) continue;
      if (std::fabs(oracle) <= Limiter::kCeiling) ASSERT_LE(std::fabs(ours), Limiter::kCeiling) << "sample " << i;
      if (std::isinf(oracle)) {
        ASSERT_EQ(ours, oracle) << "sample " << i;
        continue;
      }
      // Wherever the frame-by-frame gain is exactly 1, so is ours: also through a release's last
      // frames, where the two are worked out differently.
      if (r.oracle_gain[f] == 1) ASSERT_EQ(ours, r.in[i]) << "untouched at a gain of 1, sample " << i;
      largest = std::max(largest, std::fabs(double(ours) - double(oracle)));
      ASSERT_LE(std::labs(To16(ours) - To16(oracle)), 1) << "sample " << i << ": " << ours << " vs " << oracle;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", largest);
    ::testing::Test::RecordProperty(std::string("largest difference: ") + c.name, text);
  }
}

// Quiet material before any peak and long after one is never touched, and both limiters are back at a
// gain of exactly 1 within a second of the last peak.
TEST(Limiter, BothLimitersReturnToExactlyOneAfterARelease) {
  for (const Awkward& c : kAwkward) {
    SCOPED_TRACE(c.name);
    const Compared r(c);
    int last_loud = -1;
    for (int f = 0; f < kOracleFrames; ++f)
      if (!(std::fmax(std::fabs(r.in[2 * f]), std::fabs(r.in[2 * f + 1])) <= Limiter::kCeiling)) last_loud = f;
    for (int f = last_loud + 48000; f < kOracleFrames; ++f) {
      ASSERT_EQ(r.our_gain[size_t(f)], 1) << "frame " << f;
      ASSERT_EQ(r.oracle_gain[size_t(f)], 1) << "frame " << f;
      ASSERT_EQ(r.ours[2 * size_t(f)], r.in[2 * size_t(f)]) << "frame " << f;
    }
  }
}

}  // namespace
}  // namespace engine
