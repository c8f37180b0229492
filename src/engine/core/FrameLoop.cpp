/*
 * Drives a frame from clock advance to settled writes, running hooks and component callbacks on
 * the way. Step hands over to StepSuspended while the application is suspended; otherwise
 * RunStarts drains the engine's start queue before RefreshUpdateList gathers the enabled
 * components that both update walks use. That list is cached against the engine's structure
 * version, so an unchanged tree costs one comparison. Hooks live in one vector and run by phase,
 * in the order added.
 */
#include "engine/core/FrameLoop.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Lifecycle.h"
#include "engine/tween/TweenManager.h"

namespace engine {

void FrameLoop::AddHook(FramePhase phase, const void* owner, std::function<void()> hook, bool while_suspended) {
  hooks_.push_back({phase, owner, std::move(hook), while_suspended});
}

void FrameLoop::RemoveHooks(const void* owner) {
  std::erase_if(hooks_, [owner](const Hook& h) { return h.owner == owner; });
}

// Walks by index because a hook may add hooks and reallocate the vector; one added for the same
// phase still runs in this pass.
void FrameLoop::RunHooks(FramePhase phase, bool suspended) {
  for (size_t i = 0; i < hooks_.size(); ++i)
    if (hooks_[i].phase == phase && (!suspended || hooks_[i].while_suspended)) {
      auto fn = hooks_[i].fn;  // a hook may remove hooks
      fn();
    }
}

void FrameLoop::RunStarts() {
  for (auto& h : engine_.TakeStartQueue()) {
    Component* c = h.get();
    if (!c) continue;
    // Cleared before the checks below, so a component skipped as disabled is not left marked as
    // queued.
    c->start_queued_ = false;
    if (c->started_ || !c->enabled_state_) continue;
    // Set before the call, so started_ already reads true inside Start.
    c->started_ = true;
    c->Start();
  }
}

void FrameLoop::RefreshUpdateList() {
  if (update_list_version_ == engine_.structure_version()) return;
  std::vector<Handle<Component>> all;
  for (Scene* s : engine_.scenes().LoadedScenes()) Lifecycle::Collect(s->holder(), all);
  update_list_.clear();
  for (auto& h : all)
    if (Component* c = h.get(); c && c->enabled_state_) update_list_.push_back(c);
  update_list_version_ = engine_.structure_version();
}

void FrameLoop::StepSuspended(double real_delta) {
  clock_.AdvanceSuspended(engine_.time(), real_delta);
  DispatchScope scope(engine_);
  RunHooks(FramePhase::Input, true);
  RunHooks(FramePhase::Audio, true);
  RunHooks(FramePhase::Render, true);
  engine_.SettleWrites();
}

void FrameLoop::Step(double real_delta) {
  // Whatever the frame reaches by a static name is this engine's, whichever engine was current.
  Engine::CurrentScope current(engine_);
  engine_.app().StartFrame();
  if (engine_.app().suspended()) return StepSuspended(real_delta);
  Time& t = engine_.time();
  clock_.Advance(t, real_delta);

  DispatchScope scope(engine_);
  RunHooks(FramePhase::Input);
  RunStarts();
  RefreshUpdateList();
  // update_list_ holds raw pointers: destroyed components stay in memory until the scope ends, and
  // IsAlive tells them apart. Components enabled during the walk are not in it.
  for (size_t i = 0; i < update_list_.size(); ++i) {
    Component* c = update_list_[i];
    if (c->IsAlive() && c->enabled_state_ && c->started_) c->Update();
  }
  engine_.tasks().RunDue();
  engine_.tweens().Update(t.delta_time, t.real_delta_time);
  // Update, tasks and tweens may have changed the tree. Components that joined since RunStarts can
  // enter the list here, but started_ keeps them out of LateUpdate until their Start has run.
  RefreshUpdateList();
  for (size_t i = 0; i < update_list_.size(); ++i) {
    Component* c = update_list_[i];
    if (c->IsAlive() && c->enabled_state_ && c->started_) c->LateUpdate();
  }
  engine_.RunDeferredDestroys();
  engine_.scenes().Advance();
  RunHooks(FramePhase::Audio);
  RunHooks(FramePhase::Render);
  engine_.SettleWrites();
}

}  // namespace engine
