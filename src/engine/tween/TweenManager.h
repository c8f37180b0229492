// Runs the tweens and delayed calls of one engine. The frame loop calls Update once a frame, after the
// tasks and before LateUpdate: scaled tweens step with the scaled delta, then real-time ones with the
// real delta. Owned by the engine (Engine::Current().tweens()); frame-loop thread only.
//
// Timing: a tween created during frame f takes its first step on frame f+1, so a 1 s tween created on
// frame f lands exactly on its end value on frame f+60 (ends are found within kTimeTolerance). Its
// start value is read on the step its delay runs out.
//
// Targets are held weakly: once a target object is destroyed, its tweens are dropped at their next
// step without a callback and without touching it. Callbacks may create and kill tweens freely: a tween
// created inside one joins after the current pass, a killed one is only marked and swept after Update.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Time.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenValue.h"

namespace engine {

class Node;

class TweenManager {
 public:
  // `time` supplies the frame count that keeps a new tween from stepping in the frame it was made.
  explicit TweenManager(const Time& time) : time_(time) {}
  TweenManager(const TweenManager&) = delete;
  TweenManager& operator=(const TweenManager&) = delete;

  // Steps every playing tween once: scaled ones by scaled_delta, then real-time ones by unscaled_delta.
  void Update(double scaled_delta, double unscaled_delta);

  // Starts a tween of any value. target (may be null: unbound) is the object it belongs to, for Kill
  // and for dropping it when the object is destroyed. A null value makes a tween that only waits.
  TweenHandle Add(Object* target, std::unique_ptr<TweenValue> value, double duration);

  // A float, 2D vector, 3D vector or colour read through `get` and written through `set`, both called
  // only while the target lives; the building block of the UI helpers (fill amount, alpha, anchors).
  TweenHandle FloatTo(Object* target, std::function<float()> get, std::function<void(float)> set, float to,
                      double duration);
  TweenHandle Vec2To(Object* target, std::function<Vec2()> get, std::function<void(Vec2)> set, Vec2 to,
                     double duration);
  TweenHandle Vec3To(Object* target, std::function<Vec3()> get, std::function<void(Vec3)> set, Vec3 to,
                     double duration);
  TweenHandle ColorTo(Object* target, std::function<Color()> get, std::function<void(Color)> set, Color to,
                      double duration);
  // Counts from `from` to `to`, calling on_value with the starting number when the tween starts and
  // with each new (rounded) number as it changes; the last call is always `to`.
  TweenHandle Counter(Object* target, int from, int to, double duration, std::function<void(int)> on_value);

  // Node helpers; the node is the target. A null node logs an error and gives an inactive handle.
  // Local scale to `to`, or to a uniform scale.
  TweenHandle Scale(Node* node, Vec3 to, double duration);
  TweenHandle Scale(Node* node, float to, double duration);
  // World position to `to`.
  TweenHandle Move(Node* node, Vec3 to, double duration);
  // Local position to `to`.
  TweenHandle MoveLocal(Node* node, Vec3 to, double duration);
  // Adds `degrees` to the local rotation about z over the tween (negative turns clockwise). The node
  // ends at its start angle plus `degrees` modulo 360, so whole turns leave it exactly where it began.
  TweenHandle RotateLocalZBy(Node* node, float degrees, double duration);

  // Runs callback after `seconds` (scaled time, or real time when realtime); 0 runs it on the next
  // frame. With an owner, Kill(owner) cancels it and the owner's destruction drops it.
  TweenHandle DelayedCall(double seconds, std::function<void()> callback, bool realtime = false,
                          Object* owner = nullptr);

  // Ends every tween (and delayed call) of a target and returns how many. complete=true jumps each to
  // its end value and runs its OnUpdate and OnComplete; otherwise no callback runs. Tweens that those
  // callbacks create are left alone.
  int Kill(const Object* target, bool complete = false);

  // Tweens that have not completed or been killed or dropped, including ones waiting to join.
  size_t active_count() const { return alive_; }

 private:
  friend class TweenHandle;
  enum class State : uint8_t { Free, Alive, Dead };
  struct Record {
    std::unique_ptr<TweenValue> value;  // null for delayed calls
    std::function<void()> on_complete;
    std::function<void()> on_update;
    const Object* target = nullptr;  // identity only; dereferenced by no one here
    std::weak_ptr<char> target_life;
    double duration = 0;
    double delay = 0;
    double waited = 0;    // delay time passed so far
    double leg_time = 0;  // time into the current loop
    int64_t loops = 1;    // negative: endless
    int64_t loops_done = 0;
    int64_t created_frame = 0;
    uint32_t generation = 0;
    State state = State::Free;
    Ease ease = Ease::OutQuad;
    LoopType loop_type = LoopType::Restart;
    bool bound = false;  // has a target whose life is watched
    bool started = false;
    bool paused = false;
    bool realtime = false;
  };

  Record* Find(TweenId id);
  const Record* Find(TweenId id) const;
  void StepPass(bool realtime, double delta);
  void Step(Record& r, double delta);
  void Advance(Record& r, double run);
  bool Begin(Record& r);
  void Finish(Record& r);
  void Complete(Record& r);
  void Retire(Record& r);
  bool TargetGone(const Record& r) const { return r.bound && r.target_life.expired(); }
  float Progress(const Record& r) const;
  float FinalProgress(const Record& r) const;
  // Runs a value call or a callback; an exception is logged and kills the tween. False if it threw.
  template <class F>
  bool Guarded(Record& r, F&& call);
  void Enter() { ++depth_; }
  void Leave();
  void KillOne(TweenId id, bool complete);
  void Sweep();

  const Time& time_;
  std::deque<Record> records_;     // a deque, so records stay put while a callback adds more
  std::vector<uint32_t> active_;   // slots in creation order
  std::vector<uint32_t> pending_;  // slots created while a pass or a kill was running
  std::vector<uint32_t> free_;
  size_t alive_ = 0;
  int depth_ = 0;  // > 0 while a pass or a kill runs callbacks
};

}  // namespace engine
