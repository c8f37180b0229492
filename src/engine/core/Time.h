// The frame clocks: scaled game time, real time, the time scale and the frame count.
#pragma once

#include <cstdint>

namespace engine {

struct Time {
  double time = 0;                 // scaled seconds since start
  double unscaled_time = 0;        // real seconds since start
  double delta_time = 0;           // scaled seconds of this frame
  double unscaled_delta_time = 0;  // real seconds of this frame
  double time_scale = 1;           // 0 freezes scaled time, its waits and tweens
  int64_t frame_count = 0;         // frames stepped so far; the current frame's number
};

// Two times are equal within this tolerance when a wait decides whether it is over.
constexpr double kTimeTolerance = 1e-6;

// A frame in the simulator is exactly this long.
constexpr double kSimFrameSeconds = 1.0 / 60.0;

}  // namespace engine
