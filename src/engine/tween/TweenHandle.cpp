// The tween handle: every call looks its tween up by slot and generation, so a stale handle is inert.
#include <cmath>

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"

namespace engine {

// Find returns a record only while it is alive and its generation matches. Retire raises the
// generation before the completion callbacks run, so a handle already reads inactive inside its
// own OnComplete.
bool TweenHandle::IsActive() const { return manager_ && manager_->Find(id_); }

bool TweenHandle::IsPlaying() const {
  if (!manager_) return false;
  const auto* r = manager_->Find(id_);
  return r && !r->paused;
}

// With complete=true, a tween still in its delay first reads its start value, then jumps to the
// end. Tweens its callbacks create wait in pending_.
void TweenHandle::Kill(bool complete) {
  if (manager_) manager_->KillOne(id_, complete);
}

void TweenHandle::Pause() {
  // StepPass skips a paused record before any time is added, so a pause during the delay keeps the
  // remaining wait.
  if (auto* r = manager_ ? manager_->Find(id_) : nullptr) r->paused = true;
}

void TweenHandle::Play() {
  if (auto* r = manager_ ? manager_->Find(id_) : nullptr) r->paused = false;
}

TweenHandle TweenHandle::SetEase(Ease ease) const {
  if (auto* r = manager_ ? manager_->Find(id_) : nullptr) r->ease = ease;
  return *this;
}

TweenHandle TweenHandle::SetDelay(double seconds) const {
  auto* r = manager_ ? manager_->Find(id_) : nullptr;
  if (!r || r->started) return *this;
  // An infinite delay would never run out, leaving the tween waiting forever.
  if (!std::isfinite(seconds)) {
    Log::Error("Tween delay is not a finite number of seconds; using 0");
    seconds = 0;
  }
  r->delay = seconds > 0 ? seconds : 0;
  return *this;
}

TweenHandle TweenHandle::SetLoops(int count, LoopType type) const {
  if (auto* r = manager_ ? manager_->Find(id_) : nullptr) {
    // Advance takes a negative count as endless. With Yoyo, a count of 2 makes FinalProgress
    // return 0, so the tween ends on its start value.
    r->loops = count < 0 ? -1 : (count == 0 ? 1 : count);
    r->loop_type = type;
  }
  return *this;
}

TweenHandle TweenHandle::SetUpdate(bool realtime) const {
  if (auto* r = manager_ ? manager_->Find(id_) : nullptr) r->realtime = realtime;
  return *this;
}

TweenHandle TweenHandle::OnComplete(std::function<void()> callback) const {
  if (auto* r = manager_ ? manager_->Find(id_) : nullptr) r->on_complete = std::move(callback);
  return *this;
}

TweenHandle TweenHandle::OnUpdate(std::function<void()> callback) const {
  if (auto* r = manager_ ? manager_->Find(id_) : nullptr) r->on_update = std::move(callback);
  return *this;
}

}  // namespace engine
