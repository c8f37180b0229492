// Peak limiting without look-ahead: no added latency, so the offline render stays sample-aligned.
//
// Frame by frame the gain first recovers by the release, g <- g + (1 - g) * release, then drops to
// ceiling / peak if the frame's peak would pass the ceiling; near 1 the recovery step falls below a
// float's resolution and the gain is snapped to exactly 1, so quiet material is untouched again.
//
// That loop is one long chain of dependent float operations, so deep under the ceiling, where the
// mix spends its loud stretches, the gain is worked out a window at a time instead. In terms of the
// reduction d = 1 - g the loop is d_i = max(d_{i-1} * k, n_i) with k = 1 - release and
// n_i = 1 - ceiling / peak_i (0 for a frame under the ceiling): a running maximum once every n_j is
// scaled by k^-j to a common origin. So in a window of kWindow frames
// d_i = k^(i+1) * max(d_before, max_{j<=i} n_j * k^-(j+1)): elementwise passes the compiler vectorises
// and one cheap running maximum, with the powers of k from a table (k^512 is about 0.9). That is
// exact in real arithmetic and within a few float steps of the loop's rounded gain, which is one
// 16-bit step at most. Windows count from the first frame processed, not from the start of a call,
// so how the mix is cut into calls changes no sample.
//
// It is not within a 16-bit step near 1: there the loop's gain moves by whole float steps (for the
// last 7200 by one a frame, a straight line rather than an exponential) and snaps to 1 a few hundred
// frames before the exponential would, and the snap is worth five 16-bit steps at the ceiling. So
// once the reduction is under kNearOne the loop takes over again, from its own gain: the last frame
// whose peak surely set the gain (ceiling / peak, the same in both) is kept as an anchor, the frames
// whose peaks came too close to call are kept, and the loop's recovery is replayed from the anchor.
#include "engine/audio/Limiter.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"

namespace engine {
namespace {

// Below this reduction the gain is worked out frame by frame.
constexpr float kNearOne = 1.0f / 256;
// How far apart the windowed reduction and the loop's may be, with room to spare: the loop's rounding
// walks a few float steps (2^-24) over a long release and lags the exponential by a growing share of
// a frame's step as the gain nears 1, under 2e-6 above kNearOne (under 6e-6 above 1/1024, too close).
// A peak this close to the windowed reduction may or may not have set the loop's gain, and is
// replayed if it matters.
constexpr float kCloseCall = 1e-5f;

// Whether any sample is beyond the ceiling, in a loop the compiler vectorises (no early exit, an
// integer reduction: a NaN sample compares false and is passed over, as the gain computation passes
// it over too).
bool AnyAbove(const float* samples, int count, float ceiling) {
  int above = 0;
  for (int i = 0; i < count; ++i) above |= std::fabs(samples[i]) > ceiling;
  return above != 0;
}

// deepest[i + 1] = max(before, scaled[0..i]). A running maximum is one chain of dependent maximums;
// in groups of 16 the groups' chains run side by side and only the carry between them is a chain.
void RunningMaximum(const float* scaled, int count, float before, float* deepest) {
  constexpr int kGroup = 16;
  float within[Limiter::kWindow];
  for (int start = 0; start < count; start += kGroup) {
    const int stop = std::min(count, start + kGroup);
    float m = scaled[start];
    for (int i = start; i < stop; ++i) within[i] = m = std::max(m, scaled[i]);
  }
  float run = before;
  for (int start = 0; start < count; start += kGroup) {
    const int stop = std::min(count, start + kGroup);
    for (int i = start; i < stop; ++i) deepest[i + 1] = std::max(run, within[i]);
    run = deepest[stop];
  }
  deepest[0] = before;
}
float Release() { return static_cast<float>(1.0 - std::exp(-1.0 / (Limiter::kReleaseSeconds * kAudioSampleRate))); }

struct Powers {
  float grow[Limiter::kWindow];    // k^-(i+1): a reduction at frame i scaled back to the window's start
  float shrink[Limiter::kWindow];  // k^(i+1): and forward again to frame i
};

const Powers& ReleasePowers() {
  static const Powers powers = [] {
    Powers p{};
    const double k = 1 - double(Release());
    for (int i = 0; i < Limiter::kWindow; ++i) {
      p.grow[i] = static_cast<float>(std::pow(k, -(i + 1)));
      p.shrink[i] = static_cast<float>(std::pow(k, i + 1));
    }
    return p;
  }();
  return powers;
}

// One frame of the frame-by-frame limiter: the gain after the frame whose peak is `peak`.
inline float NextGain(float gain, float release, float peak) {
  if (gain < 1) {
    // Back to a gain of exactly 1, so quiet material is untouched again: near 1 the step falls below
    // a float's resolution (from about 0.99986 on) and the gain would stall there for good.
    const float next = gain + (1 - gain) * release;
    gain = next == gain || next > 0.9999999f ? 1 : next;
  }
  if (peak * gain > Limiter::kCeiling) gain = Limiter::kCeiling / peak;
  return gain;
}

}  // namespace

Limiter::Limiter() : release_(Release()) { ReleasePowers(); }

void Limiter::Process(float* stereo, int frames) {
  // Most blocks are quiet: at a gain of 1 with nothing above the ceiling no sample changes.
  if (!windowed_ && gain_ == 1 && !AnyAbove(stereo, 2 * frames, kCeiling)) {
    at_ = (at_ + frames) % kWindow;
    return;
  }
  while (frames > 0) {
    const int done =
        windowed_ ? ProcessInWindow(stereo, std::min(frames, kWindow - at_)) : ProcessFrameByFrame(stereo, frames);
    stereo += 2 * done;
    frames -= done;
  }
}

int Limiter::ProcessFrameByFrame(float* stereo, int frames) {
  float gain = gain_;
  for (int i = 0; i < frames; ++i) {
    float& l = stereo[2 * i];
    float& r = stereo[2 * i + 1];
    const float peak = std::fmax(std::fabs(l), std::fabs(r));
    gain = NextGain(gain, release_, peak);
    const int at = at_;
    Step();
    if (gain == 1) continue;
    l *= gain;
    r *= gain;
    if (1 - gain >= kNearOne && gain == kCeiling / peak) {
      // A peak deep under the ceiling: windows from here, this frame the anchor and the origin.
      const float n = 1 - gain;
      deepest_ = at == kWindow - 1 ? n : n * ReleasePowers().grow[at];
      anchor_gain_ = gain;
      since_anchor_ = 0;
      close_calls_ = 0;
      windowed_ = true;
      gain_ = gain;
      return i + 1;
    }
  }
  gain_ = gain;
  return frames;
}

float Limiter::Replay(int64_t since, float peak) const {
  float gain = anchor_gain_;
  int next_close = 0;
  for (int64_t f = 1; f < since; ++f) {
    const bool close = next_close < close_calls_ && close_at_[next_close] == f;
    gain = NextGain(gain, release_, close ? close_peak_[next_close++] : 0);
  }
  return NextGain(gain, release_, peak);
}

int Limiter::ProcessInWindow(float* stereo, int frames) {
  const Powers& powers = ReleasePowers();
  const float* grow = powers.grow + at_;
  const float* shrink = powers.shrink + at_;
  float peak[kWindow], to_ceiling[kWindow], reduction[kWindow], scaled[kWindow], deepest[kWindow + 1];
  for (int i = 0; i < frames; ++i) {
    const float p = std::fmax(std::fabs(stereo[2 * i]), std::fabs(stereo[2 * i + 1]));
    const float q = kCeiling / p;
    const float n = p > kCeiling ? 1 - q : 0;  // a NaN peak is passed over
    peak[i] = p;
    to_ceiling[i] = q;
    reduction[i] = n;
    scaled[i] = n * grow[i];
  }
  // deepest[i + 1] is the running maximum up to frame i, deepest[0] the one before the call.
  RunningMaximum(scaled, frames, deepest_, deepest);
  // The first frame near 1, where the loop takes over, and the last frame before it whose peak
  // surely set the gain.
  int near_one = frames;
  for (int i = 0; i < frames; ++i) near_one = std::min(near_one, shrink[i] * deepest[i + 1] < kNearOne ? i : frames);
  const int end = near_one;  // frames [0, end) are the windows'
  int sure = -1;
  for (int i = 0; i < end; ++i) sure = std::max(sure, reduction[i] > shrink[i] * deepest[i] + kCloseCall ? i : -1);
  // Rounding in the powers and in 1 - d must not carry a frame's peak past the ceiling; where it
  // would, the gain is ceiling / peak as the frame-by-frame limiter set it.
  float gains[kWindow];
  for (int i = 0; i < end; ++i) {
    // Not below 0 where rounding takes the reduction past 1 (an infinite peak): that is 0 * inf, a
    // NaN, as frame by frame, not an infinity of the other sign.
    const float g = std::max(1 - shrink[i] * deepest[i + 1], 0.0f), q = to_ceiling[i];
    gains[i] = peak[i] * g > kCeiling ? q : g;
  }
  for (int i = 0; i < end; ++i) {
    stereo[2 * i] *= gains[i];
    stereo[2 * i + 1] *= gains[i];
  }
  float g = end > 0 ? gains[end - 1] : gain_;
  // offset + i: how many frames frame i comes after the anchor.
  int64_t offset = since_anchor_ + 1;
  if (sure >= 0) {
    anchor_gain_ = to_ceiling[sure];
    offset = -sure;
    close_calls_ = 0;
  }
  // The close calls after the anchor, kept for a replay; when there are too many, the loop's gain is
  // worked out at the oldest and that frame becomes the anchor.
  auto close_call = [&](int i) { return reduction[i] > 0 && reduction[i] >= shrink[i] * deepest[i] - kCloseCall; };
  int any_close = 0;
  for (int i = sure + 1; i < end; ++i) any_close |= close_call(i);
  for (int i = sure + 1; any_close && i < end; ++i) {
    if (!close_call(i)) continue;
    if (close_calls_ == kCloseCalls) {
      const int64_t moved = close_at_[0];
      anchor_gain_ = Replay(moved, close_peak_[0]);
      for (int c = 1; c < close_calls_; ++c) {
        close_at_[c - 1] = close_at_[c] - moved;
        close_peak_[c - 1] = close_peak_[c];
      }
      --close_calls_;
      offset -= moved;
    }
    close_at_[close_calls_] = offset + i;
    close_peak_[close_calls_++] = peak[i];
  }
  since_anchor_ = offset + end - 1;
  gain_ = g;
  if (end < frames) {
    // Near 1: the loop's own gain at this frame, then frame by frame.
    g = Replay(offset + end, peak[end]);
    stereo[2 * end] *= g;
    stereo[2 * end + 1] *= g;
    gain_ = g;
    windowed_ = false;
    at_ = (at_ + end + 1) % kWindow;
    return end + 1;
  }
  deepest_ = deepest[frames];
  at_ += frames;
  if (at_ == kWindow) {
    at_ = 0;
    deepest_ = shrink[frames - 1] * deepest[frames];
  }
  return frames;
}

}  // namespace engine
