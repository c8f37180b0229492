// The spectrum measure behind the 4 kHz rule: tones on either side of the split, their mixes, stereo
// and mono layouts, and silence.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "game/data/ClipCheck.h"

namespace {

// `seconds` of interleaved samples: channel c holds the sum of the tones of tones[c].
std::vector<float> Tones(const std::vector<std::vector<std::pair<double, double>>>& tones, double seconds) {
  const size_t frames = size_t(seconds * 48000), channels = tones.size();
  std::vector<float> out(frames * channels);
  for (size_t f = 0; f < frames; ++f)
    for (size_t c = 0; c < channels; ++c)
      for (auto [hz, amplitude] : tones[c])
        out[f * channels + c] += float(amplitude * std::sin(2 * std::numbers::pi * hz * double(f) / 48000));
  return out;
}

TEST(EnergyShareAbove, CountsWhatLiesAboveTheSplitInEveryChannel) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::pair<double, double>>> tones;
    double share;
  };
  const Case cases[] = {
      {"a tone below", {{{1000, 0.5}}}, 0.0},
      {"a tone above", {{{6000, 0.5}}}, 1.0},
      {"one of each, equal", {{{1000, 0.3}, {6000, 0.3}}}, 0.5},
      {"the one above at half the amplitude", {{{1000, 0.4}, {6000, 0.2}}}, 0.2},
      {"just either side of 4 kHz", {{{3900, 0.3}, {4100, 0.3}}}, 0.5},
      {"stereo: below on the left, above on the right", {{{500, 0.5}}, {{8000, 0.5}}}, 0.5},
      {"stereo: the louder side counts for more", {{{500, 0.5}}, {{8000, 0.25}}}, 0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<float> samples = Tones(c.tones, 1.0);
    EXPECT_NEAR(EnergyShareAbove(samples, int(c.tones.size()), kHissHz), c.share, 0.01);
  }
  EXPECT_EQ(EnergyShareAbove(std::vector<float>(4800, 0.0f), 2, kHissHz), 0.0) << "silence";
  EXPECT_EQ(EnergyShareAbove({}, 1, kHissHz), 0.0) << "nothing";
}

}  // namespace
