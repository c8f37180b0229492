/*
 * Ties a component to the running engine: a change of the enabled flag is passed to Lifecycle, and
 * tasks run in the engine's Scheduler while tasks_ keeps their ids so they can be stopped
 * together.
 */
#include "engine/core/Component.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace engine {

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Without a node or a current engine only the flag changes.
  if (node_ && Engine::TryCurrent()) Lifecycle::SyncComponent(this);
}

Engine& Component::engine() const { return Engine::Current(); }

TaskHandle Component::StartTask(Task task) {
  if (!IsAlive() || !node_ || !node_->is_live() || !node_->active_in_hierarchy()) {
    Log::Error("Task couldn't be started because the node '" + (node_ ? node_->name() : std::string("?")) +
               "' is inactive");
    return {};
  }
  Scheduler& s = engine().tasks();
  // Forget finished tasks now and then so the list stays short.
  if (tasks_.size() >= 16) std::erase_if(tasks_, [&s](TaskId id) { return !s.IsRunning(id); });
  TaskHandle h = s.Start(std::move(task), this);
  // A task that is no longer running when Start returns needs no entry.
  if (h.IsRunning()) tasks_.push_back(h.id());
  return h;
}

void Component::StopTask(TaskHandle& handle) { handle.Stop(); }

void Component::StopAllTasks() {
  if (tasks_.empty()) return;
  // Moved out first, so the loop does not depend on tasks_ while tasks are being stopped.
  auto ids = std::move(tasks_);
  tasks_.clear();
  Scheduler& s = engine().tasks();
  for (TaskId id : ids) s.Stop(id);
}

}  // namespace engine
