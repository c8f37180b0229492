// Placeholder until the tween library lands.
#pragma once
namespace engine {
class TweenManager {
 public:
  void Update(double scaled_delta, double unscaled_delta) {}
};
}  // namespace engine
