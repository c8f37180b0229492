// The tween clock: slots with generations, creation-ordered passes, deferred joining and sweeping.
#include "engine/tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/Log.h"

namespace engine {

void TweenManager::Update(double scaled_delta, double unscaled_delta) {
  Enter();
  StepPass(false, scaled_delta);
  StepPass(true, unscaled_delta);
  Leave();
  Sweep();
}

TweenHandle TweenManager::Add(Object* target, std::unique_ptr<TweenValue> value, double duration) {
  if (!std::isfinite(duration)) {
    Log::Error("Tween duration is not a finite number of seconds; using 0");
    duration = 0;
  }
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = uint32_t(records_.size());
    records_.emplace_back();
  }
  Record& r = records_[slot];
  r.value = std::move(value);
  r.duration = std::max(0.0, duration);
  r.created_frame = time_.frame_count;
  r.state = State::Alive;
  if (target) {
    r.target = target;
    r.target_life = target->Life();
    r.bound = true;
  }
  ++alive_;
  (depth_ > 0 ? pending_ : active_).push_back(slot);
  return TweenHandle(this, {slot, r.generation});
}

int TweenManager::Kill(const Object* target, bool complete) {
  if (!target) return 0;
  Enter();
  // Only the tweens that exist now: ones that completion callbacks create are new work, not targets.
  const size_t active_count = active_.size();
  const size_t pending_count = pending_.size();
  int killed = 0;
  auto end_matching = [&](const std::vector<uint32_t>& list, size_t count) {
    for (size_t i = 0; i < count; ++i) {
      Record& r = records_[list[i]];
      if (r.state != State::Alive || !r.bound || r.target != target) continue;
      // A destroyed object whose address was reused is not this target; its tween is just dropped.
      if (TargetGone(r)) {
        Retire(r);
        continue;
      }
      ++killed;
      if (complete) Complete(r);
      else Retire(r);
    }
  };
  end_matching(active_, active_count);
  end_matching(pending_, pending_count);
  Leave();
  return killed;
}

TweenManager::Record* TweenManager::Find(TweenId id) {
  if (id.slot >= records_.size()) return nullptr;
  Record& r = records_[id.slot];
  return (r.state == State::Alive && r.generation == id.generation) ? &r : nullptr;
}

const TweenManager::Record* TweenManager::Find(TweenId id) const { return const_cast<TweenManager*>(this)->Find(id); }

void TweenManager::StepPass(bool realtime, double delta) {
  const int64_t frame = time_.frame_count;
  // Nothing joins active_ during the pass (depth_ > 0 sends new tweens to pending_).
  for (size_t i = 0; i < active_.size(); ++i) {
    Record& r = records_[active_[i]];
    if (r.state != State::Alive || r.realtime != realtime || r.paused) continue;
    if (r.created_frame >= frame) continue;  // made during this frame: first step is the next one
    Step(r, delta);
  }
}

void TweenManager::Step(Record& r, double delta) {
  if (TargetGone(r)) {
    Retire(r);
    return;
  }
  double run = delta;
  if (!r.started) {
    r.waited += delta;
    if (r.waited + kTimeTolerance < r.delay) return;
    run = std::max(0.0, r.waited - r.delay);
    if (!Begin(r)) return;
  }
  Advance(r, run);
}

void TweenManager::Advance(Record& r, double run) {
  if (r.duration <= 0) {
    Finish(r);
    return;
  }
  r.leg_time += run;
  if (r.leg_time + kTimeTolerance >= r.duration) {
    // One long frame may pass several short loops at once.
    const auto legs = int64_t((r.leg_time + kTimeTolerance) / r.duration);
    r.loops_done += legs;
    r.leg_time = std::max(0.0, r.leg_time - double(legs) * r.duration);
    if (r.loops >= 0 && r.loops_done >= r.loops) {
      Finish(r);
      return;
    }
  }
  if (r.value) {
    const float k = Progress(r);
    if (!Guarded(r, [&] { r.value->Apply(k); })) return;
  }
  if (r.on_update && r.state == State::Alive) Guarded(r, [&] { r.on_update(); });
}

bool TweenManager::Begin(Record& r) {
  r.started = true;
  if (!r.value) return true;
  return Guarded(r, [&] { r.value->Begin(); });
}

void TweenManager::Finish(Record& r) {
  const float k = FinalProgress(r);
  // Inactive before any callback runs, so a callback that asks about or kills it sees it done.
  Retire(r);
  if (r.value && !Guarded(r, [&] { r.value->Apply(k); })) return;
  if (r.on_update && !Guarded(r, [&] { r.on_update(); })) return;
  if (r.on_complete) Guarded(r, [&] { r.on_complete(); });
}

void TweenManager::Complete(Record& r) {
  if (TargetGone(r)) {
    Retire(r);
    return;
  }
  if (!r.started && !Begin(r)) return;
  Finish(r);
}

void TweenManager::Retire(Record& r) {
  if (r.state != State::Alive) return;
  r.state = State::Dead;
  ++r.generation;
  --alive_;
}

float TweenManager::Progress(const Record& r) const {
  const float t = float(std::clamp(r.leg_time / r.duration, 0.0, 1.0));
  const bool backward = r.loop_type == LoopType::Yoyo && r.loops_done % 2 == 1;
  return EaseValue(r.ease, backward ? 1 - t : t);
}

float TweenManager::FinalProgress(const Record& r) const {
  // An even number of there-and-back loops ends where it started; endless ones complete forward.
  const bool back_home = r.loop_type == LoopType::Yoyo && r.loops > 0 && r.loops % 2 == 0;
  return back_home ? 0.0f : 1.0f;
}

template <class F>
bool TweenManager::Guarded(Record& r, F&& call) {
  try {
    call();
    return true;
  } catch (const std::exception& e) {
    Log::Exception(std::string("Tween callback failed: ") + e.what());
  } catch (...) {
    Log::Exception("Tween callback failed with an unknown exception");
  }
  Retire(r);
  return false;
}

void TweenManager::Leave() {
  if (--depth_ > 0) return;
  active_.insert(active_.end(), pending_.begin(), pending_.end());
  pending_.clear();
}

void TweenManager::KillOne(TweenId id, bool complete) {
  Record* r = Find(id);
  if (!r) return;
  Enter();
  if (complete) Complete(*r);
  else Retire(*r);
  Leave();
}

void TweenManager::Sweep() {
  // Releasing callbacks may run destructors that make or kill tweens; they queue like any callback.
  Enter();
  size_t kept = 0;
  std::vector<uint32_t> dead;
  for (uint32_t slot : active_) {
    if (records_[slot].state == State::Dead) dead.push_back(slot);
    else active_[kept++] = slot;
  }
  active_.resize(kept);
  for (uint32_t slot : dead) {
    Record& r = records_[slot];
    const uint32_t generation = r.generation;
    r = Record{};
    r.generation = generation;
    free_.push_back(slot);
  }
  Leave();
}

}  // namespace engine
