// The master limiter at the end of the mix: a stereo-linked peak limiter with instant attack and a
// smooth release, so a pile of loud voices never leaves [-1, 1] while quiet material passes bit-exact.
#pragma once

#include <cstdint>

namespace engine {

class Limiter {
 public:
  // Peaks above this are pulled down to it (-1 dBFS).
  static constexpr float kCeiling = 0.8912509f;
  // How long the gain takes to recover after a peak (time constant, seconds).
  static constexpr double kReleaseSeconds = 0.1;
  // The gain is worked out over windows of this many frames, counted from the first frame processed.
  static constexpr int kWindow = 512;

  Limiter();
  // Limits interleaved stereo frames in place.
  void Process(float* stereo, int frames);
  // The gain applied to the last frame (1 when idle).
  float gain() const { return gain_; }

 private:
  void ProcessInWindow(float* stereo, int frames);

  float gain_ = 1;
  // Where the next frame falls in its window.
  int at_ = 0;
  // The deepest reduction so far in this window, scaled back to the window's start (see Limiter.cpp).
  float deepest_ = 0;
};

}  // namespace engine
