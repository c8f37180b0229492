/*
 * Keeps the clocks continuous across runs: each method folds a finished run into the base clocks
 * before the step or scale changes, and the readings are taken from base plus run.
 */
#include "engine/core/Time.h"

namespace engine {

void FrameClock::Advance(Time& time, double real_delta) {
  const double step = real_delta * kSimFramesPerSecond;
  // The old run is banked with its own step and scale: 30 frames of step 1 at scale 0.5 add 30 to
  // real_base_ and 15 to scaled_base_.
  if (run_frames_ > 0 && (step != run_step_ || time.time_scale != run_scale_)) {
    real_base_ += double(run_frames_) * run_step_;
    scaled_base_ += double(run_frames_) * (run_step_ * run_scale_);
    run_frames_ = 0;
  }
  run_step_ = step;
  run_scale_ = time.time_scale;
  ++run_frames_;
  ++time.frame_count;
  time.real_delta_time = real_delta;
  time.delta_time = real_delta * time.time_scale;
  time.real_time = (real_base_ + double(run_frames_) * run_step_) / kSimFramesPerSecond;
  time.time = (scaled_base_ + double(run_frames_) * (run_step_ * run_scale_)) / kSimFramesPerSecond;
}

void FrameClock::AdvanceSuspended(Time& time, double real_delta) {
  real_base_ += double(run_frames_) * run_step_;
  scaled_base_ += double(run_frames_) * (run_step_ * run_scale_);
  run_frames_ = 0;
  real_base_ += real_delta * kSimFramesPerSecond;
  time.real_delta_time = real_delta;
  time.delta_time = 0;
  time.real_time = real_base_ / kSimFramesPerSecond;
}

}  // namespace engine
