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
  // Under deep limiting the gain is worked out over windows of this many frames, counted from the
  // first frame processed.
  static constexpr int kWindow = 512;

  Limiter();
  // Limits interleaved stereo frames in place.
  void Process(float* stereo, int frames);
  // The gain applied to the last frame (1 when idle).
  float gain() const { return gain_; }

 private:
  // Each returns how many frames it took, and may hand over to the other.
  int ProcessFrameByFrame(float* stereo, int frames);
  int ProcessInWindow(float* stereo, int frames);
  // The frame-by-frame gain at the frame `since` frames after the anchor, whose peak is `peak`.
  float Replay(int64_t since, float peak) const;
  void Step() { at_ = at_ + 1 == kWindow ? 0 : at_ + 1; }

  float gain_ = 1;
  float release_;
  // Where the next frame falls in its window.
  int at_ = 0;
  // Deep under the ceiling the gain is worked out a window at a time, else frame by frame.
  bool windowed_ = false;
  // The deepest reduction so far in this window, scaled back to the window's start (see Limiter.cpp).
  float deepest_ = 0;
  // Under windows, the last frame whose frame-by-frame gain is known exactly, that gain, and how many
  // frames have passed since; the frames since whose peak came too close to call, to replay them.
  float anchor_gain_ = 1;
  int64_t since_anchor_ = 0;
  static constexpr int kCloseCalls = 32;
  int close_calls_ = 0;
  int64_t close_at_[kCloseCalls];
  float close_peak_[kCloseCalls];
};

}  // namespace engine
