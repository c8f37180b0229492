// What a tween animates: the value behind a target, read once when the tween starts and set each step.
#pragma once

#include <functional>
#include <utility>

#include "engine/core/Math.h"

namespace engine {

// One animated value. The manager calls Begin once, when the tween starts (after its delay), then
// Apply every step; it calls neither once the tween's target is destroyed.
class TweenValue {
 public:
  virtual ~TweenValue() = default;
  // Reads the start value.
  virtual void Begin() = 0;
  // Sets the value at eased progress k: 0 is the start value, 1 the end value (exactly, at both ends);
  // back and elastic curves pass values outside 0..1.
  virtual void Apply(float k) = 0;
};

// Moves a value of type T (float, Vec2, Vec3, Color) from its value at start to `to` through a
// getter and a setter.
template <class T>
class LerpValue final : public TweenValue {
 public:
  LerpValue(std::function<T()> get, std::function<void(T)> set, T to)
      : get_(std::move(get)), set_(std::move(set)), to_(to) {}
  void Begin() override { from_ = get_(); }
  // The end is set as given rather than interpolated, so it carries no rounding.
  void Apply(float k) override { set_(k == 1.0f ? to_ : Lerp(from_, to_, k)); }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
  T from_{};
  T to_;
};

}  // namespace engine
