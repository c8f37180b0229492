// Easing curves: map a tween's linear progress (0..1) to the eased progress that drives its value.
#pragma once

#include <cstdint>

namespace engine {

// The curves a tween can follow. Back curves overshoot past the ends; elastic and bounce wobble.
// The numbers are stable (designer data stores an ease by number), so add new curves at the end.
enum class Ease : uint8_t {
  Linear,
  OutQuad,
  InQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  InOutBack,
  InExpo,
  OutExpo,
  InOutExpo,
  OutBounce,
  OutElastic,
};

// The eased progress at linear progress t. t is clamped to 0..1, every curve gives exactly 0 at 0 and
// exactly 1 at 1 (so a tween's ends land on its exact values), and an unknown ease counts as Linear.
float EaseValue(Ease ease, float t);

}  // namespace engine
