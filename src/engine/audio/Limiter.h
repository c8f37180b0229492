// The master limiter at the end of the mix: a stereo-linked peak limiter with instant attack and a
// smooth release, so a pile of loud voices never leaves [-1, 1] while quiet material passes bit-exact.
#pragma once

namespace engine {

class Limiter {
 public:
  // Peaks above this are pulled down to it (-1 dBFS).
  static constexpr float kCeiling = 0.8912509f;
  // How long the gain takes to recover after a peak (time constant, seconds).
  static constexpr double kReleaseSeconds = 0.1;

  Limiter();
  // Limits interleaved stereo frames in place.
  void Process(float* stereo, int frames);
  // The gain applied to the last frame (1 when idle).
  float gain() const { return gain_; }

 private:
  float gain_ = 1;
  float release_ = 0;
};

}  // namespace engine
