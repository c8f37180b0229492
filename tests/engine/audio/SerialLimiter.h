// The master limiter as it was written first, one frame at a time: kept as the oracle the block-wise
// limiter is held to. Its gain is the truth the block-wise one approximates in real arithmetic.
#pragma once

#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Limiter.h"

namespace engine::testing {

class SerialLimiter {
 public:
  void Process(float* stereo, int frames) {
    for (int i = 0; i < frames; ++i) {
      float& l = stereo[2 * i];
      float& r = stereo[2 * i + 1];
      if (gain_ < 1) {
        const float next = gain_ + (1 - gain_) * release_;
        gain_ = next == gain_ || next > 0.9999999f ? 1 : next;
      }
      const float peak = std::fmax(std::fabs(l), std::fabs(r));
      if (peak * gain_ > Limiter::kCeiling) gain_ = Limiter::kCeiling / peak;
      if (gain_ == 1) continue;
      l *= gain_;
      r *= gain_;
    }
  }
  float gain() const { return gain_; }

 private:
  float gain_ = 1;
  float release_ = static_cast<float>(1.0 - std::exp(-1.0 / (Limiter::kReleaseSeconds * kAudioSampleRate)));
};

}  // namespace engine::testing
