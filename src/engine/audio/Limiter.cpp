// Peak limiting without look-ahead: no added latency, so the offline render stays sample-aligned.
#include "engine/audio/Limiter.h"

#include <cmath>

#include "engine/audio/AudioClip.h"

namespace engine {

Limiter::Limiter() : release_(static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * kAudioSampleRate)))) {}

void Limiter::Process(float* stereo, int frames) {
  for (int i = 0; i < frames; ++i) {
    float& l = stereo[2 * i];
    float& r = stereo[2 * i + 1];
    if (gain_ < 1) {
      gain_ += (1 - gain_) * release_;
      if (gain_ > 0.9999999f) gain_ = 1;  // back to a gain of exactly 1, so quiet material is untouched
    }
    float peak = std::fmax(std::fabs(l), std::fabs(r));
    if (peak * gain_ > kCeiling) gain_ = kCeiling / peak;
    if (gain_ == 1) continue;
    l *= gain_;
    r *= gain_;
  }
}

}  // namespace engine
