// Peak limiting without look-ahead: no added latency, so the offline render stays sample-aligned.
#include "engine/audio/Limiter.h"

#include <cmath>

#include "engine/audio/AudioClip.h"

namespace engine {
namespace {

// The largest absolute sample, in a loop the compiler vectorises (no early exit, no NaN ordering:
// a NaN sample compares false and is passed over, as the per-frame loop passes it over too).
float Loudest(const float* samples, int count) {
  float peak = 0;
  for (int i = 0; i < count; ++i) {
    const float a = std::fabs(samples[i]);
    peak = a > peak ? a : peak;
  }
  return peak;
}

}  // namespace

Limiter::Limiter() : release_(static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * kAudioSampleRate)))) {}

void Limiter::Process(float* stereo, int frames) {
  float gain = gain_;
  // Most blocks are quiet: at a gain of 1 with nothing above the ceiling, the per-frame loop would
  // touch no sample and leave the gain at 1.
  if (gain == 1 && !(Loudest(stereo, 2 * frames) > kCeiling)) return;
  for (int i = 0; i < frames; ++i) {
    float& l = stereo[2 * i];
    float& r = stereo[2 * i + 1];
    if (gain < 1) {
      // Back to a gain of exactly 1, so quiet material is untouched again: near 1 the step falls below
      // a float's resolution (from about 0.99986 on) and the gain would stall there for good.
      const float next = gain + (1 - gain) * release_;
      gain = next == gain || next > 0.9999999f ? 1 : next;
    }
    float peak = std::fmax(std::fabs(l), std::fabs(r));
    if (peak * gain > kCeiling) gain = kCeiling / peak;
    if (gain == 1) continue;
    l *= gain;
    r *= gain;
  }
  gain_ = gain;
}

}  // namespace engine
