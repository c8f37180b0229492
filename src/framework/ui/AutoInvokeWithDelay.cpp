/*
 * Runs one waiting task per activation: OnEnable starts it and keeps its handle, OnDisable stops
 * it through that handle, and the wired calls run only if the wait reaches its end.
 */
#include "framework/ui/AutoInvokeWithDelay.h"

#include "engine/core/Node.h"

namespace Framework {

void AutoInvokeWithDelay::Fields(engine::FieldVisitor& v) {
  v.Field("OnInvoke", OnInvoke);
  v.Field("_delay", _delay);
  v.Field("_useRealtime", _useRealtime);
}

void AutoInvokeWithDelay::DestroySelf() { engine::Destroy(node()); }

void AutoInvokeWithDelay::OnEnable() { _pending = StartTask(Invoke()); }

void AutoInvokeWithDelay::OnDisable() { StopTask(_pending); }

engine::Task AutoInvokeWithDelay::Invoke() {
  if (_useRealtime) co_await engine::WaitRealtime(_delay);
  else co_await engine::Wait(_delay);
  if (!OnInvoke.calls.empty()) OnInvoke.Invoke();
}

}  // namespace Framework
