// Peak limiting without look-ahead: no added latency, so the offline render stays sample-aligned.
//
// Per frame the gain first recovers by the release, g <- g + (1 - g) * release, then drops to
// ceiling / peak if the frame's peak would pass the ceiling. In terms of the reduction d = 1 - g that
// is d_i = max(d_{i-1} * k, n_i) with k = 1 - release and n_i = 1 - ceiling / peak_i (0 for a frame
// under the ceiling): a running maximum once every n_j is scaled by k^-j to a common origin. So in a
// window of kWindow frames d_i = k^(i+1) * max(d_before, max_{j<=i} n_j * k^-(j+1)), every step
// elementwise but the running maximum, and the powers of k come from a table (k^512 is about 0.9, so
// neither table overflows). The windows are counted from the first frame ever processed, not from
// the start of a call, so how the mix is cut into calls changes no sample.
//
// Frame by frame in float the recovery step fell below a float's resolution near 1 and the gain was
// snapped to exactly 1 there instead of stalling; the reduction here is snapped to 0 where the same
// step would have vanished. Until the next peak nothing is then touched, which is what keeps quiet
// material bit-exact.
#include "engine/audio/Limiter.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"

namespace engine {
namespace {

// The largest absolute sample, in a loop the compiler vectorises (no early exit, no NaN ordering:
// a NaN sample compares false and is passed over, as the gain computation passes it over too).
float Loudest(const float* samples, int count) {
  float peak = 0;
  for (int i = 0; i < count; ++i) {
    const float a = std::fabs(samples[i]);
    peak = a > peak ? a : peak;
  }
  return peak;
}

struct Powers {
  float grow[Limiter::kWindow];    // k^-(i+1): a reduction at frame i scaled back to the window's start
  float shrink[Limiter::kWindow];  // k^(i+1): and forward again to frame i
  // A reduction below this after its release step is 0: the step that took the gain there, computed
  // on the gain itself in float, would have rounded away (half a float step just under 1, 2^-25).
  float snap;
};

const Powers& ReleasePowers() {
  static const Powers powers = [] {
    Powers p{};
    const double release = static_cast<float>(1.0 - std::exp(-1.0 / (Limiter::kReleaseSeconds * kAudioSampleRate)));
    const double k = 1 - release;
    for (int i = 0; i < Limiter::kWindow; ++i) {
      p.grow[i] = static_cast<float>(std::pow(k, -(i + 1)));
      p.shrink[i] = static_cast<float>(std::pow(k, i + 1));
    }
    p.snap = static_cast<float>(k * std::ldexp(0.5, -24) / release);
    return p;
  }();
  return powers;
}

}  // namespace

Limiter::Limiter() { ReleasePowers(); }

void Limiter::Process(float* stereo, int frames) {
  // Most blocks are quiet: at a gain of 1 with nothing above the ceiling no sample changes and the
  // reduction stays 0 (also at a window's start, where it becomes the new origin).
  if (gain_ == 1 && !(Loudest(stereo, 2 * frames) > kCeiling)) {
    if (at_ + frames >= kWindow) deepest_ = 0;
    at_ = (at_ + frames) % kWindow;
    return;
  }
  while (frames > 0) {
    const int n = std::min(frames, kWindow - at_);
    ProcessInWindow(stereo, n);
    stereo += 2 * n;
    frames -= n;
  }
}

void Limiter::ProcessInWindow(float* stereo, int frames) {
  const Powers& powers = ReleasePowers();
  const float* grow = powers.grow + at_;
  const float* shrink = powers.shrink + at_;
  const float snap = powers.snap;
  float peak[kWindow], to_ceiling[kWindow], reduction[kWindow], scaled[kWindow], deepest[kWindow];
  for (int i = 0; i < frames; ++i) {
    const float p = std::fmax(std::fabs(stereo[2 * i]), std::fabs(stereo[2 * i + 1]));
    const float q = kCeiling / p;
    const float n = p > kCeiling ? 1 - q : 0;  // a NaN peak is passed over
    peak[i] = p;
    to_ceiling[i] = q;
    reduction[i] = n;
    scaled[i] = n * grow[i];
  }
  float run = deepest_;
  for (int i = 0; i < frames; ++i) {
    run = std::max(run, scaled[i]);
    deepest[i] = run;
  }
  float d = 0, g = 1;
  for (int i = 0; i < frames; ++i) {
    const float released = shrink[i] * deepest[i];
    d = released >= snap ? released : reduction[i];
    g = 1 - d;
    // Rounding in the powers and in 1 - d must not carry a frame's peak past the ceiling; where it
    // would, the gain is ceiling / peak as the frame-by-frame limiter set it.
    if (peak[i] * g > kCeiling) g = to_ceiling[i];
    stereo[2 * i] *= g;
    stereo[2 * i + 1] *= g;
  }
  gain_ = g;
  deepest_ = run;
  at_ += frames;
  if (at_ == kWindow) {
    at_ = 0;
    deepest_ = d;
  }
}

}  // namespace engine
