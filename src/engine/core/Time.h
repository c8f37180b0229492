// The frame clocks: scaled game time, real time, the time scale and the frame count.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
  double time = 0;             // scaled seconds since start
  double real_time = 0;        // real seconds since start
  double delta_time = 0;       // scaled seconds of this frame
  double real_delta_time = 0;  // real seconds of this frame
  double time_scale = 1;       // 0 freezes scaled time, its waits and tweens
  int64_t frame_count = 0;     // frames stepped so far; the current frame's number
};

// Two times are equal within this tolerance when a wait decides whether it is over.
constexpr double kTimeTolerance = 1e-6;

// A frame in the simulator is exactly this long.
constexpr int kSimFramesPerSecond = 60;
constexpr double kSimFrameSeconds = 1.0 / kSimFramesPerSecond;

// Advances a Time frame by frame. Summing 1/60 s steps drifts (300 of them add up to
// 4.999999999999988), so a run of frames with the same step and time scale is counted instead, and
// the clocks are the count times the step, in units of the simulator's frame, divided by the frames
// in a second: after n simulated frames they read exactly n / 60, so whole seconds land on their
// frame. Only a change of step or scale (every frame on the desktop) starts a new run.
class FrameClock {
 public:
  // One frame of `real_delta` seconds at `time.time_scale`: fills the deltas and clocks, counts the frame.
  void Advance(Time& time, double real_delta);
  // One frame of a suspended application: real time goes on, game time and the frame count stand.
  void AdvanceSuspended(Time& time, double real_delta);

 private:
  // The clocks where the current run began, in simulator frames.
  double real_base_ = 0, scaled_base_ = 0;
  // The current run: its step in simulator frames, its time scale and its length in frames.
  double run_step_ = 0, run_scale_ = 0;
  int64_t run_frames_ = 0;
};

}  // namespace engine
