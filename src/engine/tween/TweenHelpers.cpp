// The ready-made tweens: typed values through getters and setters, counters, node transforms and
// delayed calls, all built on TweenManager::Add.
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/TweenManager.h"

namespace engine {
namespace {

// Calls back with whole numbers only when the rounded value changes, so a score label is not
// rewritten every frame.
class CounterValue final : public TweenValue {
 public:
  CounterValue(int from, int to, std::function<void(int)> on_value)
      : from_(from), to_(to), on_value_(std::move(on_value)) {}
  // With no last number on record, the first Apply reports its number even when that is 0, the
  // initial last_.
  void Begin() override { has_last_ = false; }
  void Apply(float k) override {
    // The end is taken as given, so the finishing call is exactly to_. Before that, widening to_
    // to double keeps the difference of two far-apart ints from overflowing, and lround rounds
    // halves away from zero: from 0 to 10 at k = 0.25 gives 2.5, reported as 3.
    const int value = k == 1.0f ? to_ : int(std::lround(from_ + (double(to_) - from_) * k));
    if (has_last_ && value == last_) return;
    has_last_ = true;
    last_ = value;
    if (on_value_) on_value_(value);
  }

 private:
  int from_, to_;
  std::function<void(int)> on_value_;
  bool has_last_ = false;
  int last_ = 0;
};

// Adds an angle to the start rotation; the end is reduced modulo 360 so spinning loops do not drift.
class RotateZValue final : public TweenValue {
 public:
  RotateZValue(Node* node, float degrees) : node_(node), degrees_(degrees) {}
  void Begin() override { from_ = node_->local_euler.z; }
  void Apply(float k) override {
    // fmod keeps the sign: 450 degrees from a start of 10 passes 235 at k = 0.5 and ends at 100,
    // while -360 ends back at 10. Begin runs once per tween, so each loop counts from the same
    // from_.
    node_->local_euler.z = k == 1.0f ? from_ + std::fmod(degrees_, 360.0f) : from_ + degrees_ * k;
  }

 private:
  Node* node_;
  float degrees_;
  float from_ = 0;
};

// The empty handle lets callers go on chaining options, but a completion callback set on it never
// runs.
TweenHandle NullNode(const char* helper) {
  Log::Error(std::string("Tween ") + helper + " needs a node, got null");
  return {};
}

}  // namespace

TweenHandle TweenManager::FloatTo(Object* target, std::function<float()> get, std::function<void(float)> set, float to,
                                  double duration) {
  return Add(target, std::make_unique<LerpValue<float>>(std::move(get), std::move(set), to), duration);
}

TweenHandle TweenManager::Vec2To(Object* target, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to,
                                 double duration) {
  return Add(target, std::make_unique<LerpValue<Vec2>>(std::move(get), std::move(set), to), duration);
}

TweenHandle TweenManager::Vec3To(Object* target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
                                 double duration) {
  return Add(target, std::make_unique<LerpValue<Vec3>>(std::move(get), std::move(set), to), duration);
}

TweenHandle TweenManager::ColorTo(Object* target, std::function<Color()> get, std::function<void(Color)> set, Color to,
                                  double duration) {
  return Add(target, std::make_unique<LerpValue<Color>>(std::move(get), std::move(set), to), duration);
}

TweenHandle TweenManager::Counter(Object* target, int from, int to, double duration,
                                  std::function<void(int)> on_value) {
  return Add(target, std::make_unique<CounterValue>(from, to, std::move(on_value)), duration);
}

TweenHandle TweenManager::Scale(Node* node, Vec3 to, double duration) {
  if (!node) return NullNode("Scale");
  // The lambdas hold a bare node pointer, so the node must also be the target: the manager then
  // drops the tween before they could touch a destroyed node.
  return Vec3To(
      node, [node] { return node->local_scale; }, [node](Vec3 v) { node->local_scale = v; }, to, duration);
}

TweenHandle TweenManager::Scale(Node* node, float to, double duration) {
  return Scale(node, Vec3(to, to, to), duration);
}

TweenHandle TweenManager::Move(Node* node, Vec3 to, double duration) {
  if (!node) return NullNode("Move");
  return Vec3To(
      node, [node] { return node->position(); }, [node](Vec3 v) { node->SetPosition(v); }, to, duration);
}

TweenHandle TweenManager::MoveLocal(Node* node, Vec3 to, double duration) {
  if (!node) return NullNode("MoveLocal");
  return Vec3To(
      node, [node] { return node->local_position; }, [node](Vec3 v) { node->local_position = v; }, to, duration);
}

TweenHandle TweenManager::RotateLocalZBy(Node* node, float degrees, double duration) {
  if (!node) return NullNode("RotateLocalZBy");
  // Two of these running on one node do not add up: each writes its own start plus its own angle,
  // so the one stepped last wins.
  return Add(node, std::make_unique<RotateZValue>(node, degrees), duration);
}

TweenHandle TweenManager::DelayedCall(double seconds, std::function<void()> callback, bool realtime, Object* owner) {
  // With no value to move, the wait is the tween's duration and the callback is its completion, so
  // a delay set on the handle comes on top. Without an owner, only the handle can cancel it.
  return Add(owner, nullptr, seconds).SetEase(Ease::Linear).SetUpdate(realtime).OnComplete(std::move(callback));
}

}  // namespace engine
