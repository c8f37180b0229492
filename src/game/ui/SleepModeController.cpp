/*
 * Polls the input's press counter each frame and keeps at most one pending wait, which a new press
 * replaces; when a wait runs out, the interstitial's callback calls StartTracking to begin the
 * next.
 */
#include "game/ui/SleepModeController.h"

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "game/ui/AdCalls.h"

void SleepModeController::Fields(engine::FieldVisitor& visitor) {
  visitor.Field("_waitingTimeUntilSleep", _waitingTimeUntilSleep);
  bool waiting = _sleepPanelTask.IsRunning();
  visitor.Field("_sleepPanelTask", waiting);
  visitor.Field("_isTracking", _isTracking);
}

void SleepModeController::Awake() { _pressesSeen = engine().input().presses(); }

void SleepModeController::StartTracking() {
  engine::Log::Info("start tracking");
  _isTracking = true;
  RestartWait();
}

void SleepModeController::StopTracking() {
  _isTracking = false;
  StopTask(_sleepPanelTask);
}

void SleepModeController::Update() {
  // Only the moment of touching down counts: holding or dragging restarts nothing.
  const uint64_t presses = engine().input().presses();
  const bool pressed = presses != _pressesSeen;
  // Recorded even while tracking is off, so presses made meanwhile do not count as new once it
  // starts.
  _pressesSeen = presses;
  if (!_isTracking || !pressed) return;
  engine::Log::Info("click");
  RestartWait();
}

// The old wait is stopped first, or both would run out. With 60 seconds, a press at 50 moves the
// offer to 110.
void SleepModeController::RestartWait() {
  StopTask(_sleepPanelTask);
  _sleepPanelTask = StartTask(IEShowSleepPanel());
}

engine::Task SleepModeController::IEShowSleepPanel() {
  co_await engine::Wait(_waitingTimeUntilSleep);
  engine::Log::Info("done counting");
  engine::Handle<SleepModeController> self(this);
  AdCalls::ShowInterstitial(kPlacement, [self] {
    if (self) self->StartTracking();
  });
}
