/*
 * Runs coroutine tasks from the frame loop. Each started task has a record with its root coroutine
 * and the leaf, the innermost one, which is what gets resumed. Awaiting a child passes the
 * scheduler and task id down to it; a wait then queues the leaf by time, frame count or condition,
 * and RunDue resumes what is due in start order. Record slots are reused, so ids and queue entries
 * carry a generation, and entries also a wait serial, to tell stale ones apart.
 */
#include "engine/core/Task.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

Task& Task::operator=(Task&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = std::exchange(o.handle_, {});
  }
  return *this;
}

Task::~Task() {
  if (handle_) handle_.destroy();
}

// A finished child passes control straight to the coroutine that awaited it. A root has no
// continuation, so control returns to Resume.
std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle h) noexcept {
  if (auto parent = h.promise().continuation) return parent;
  return std::noop_coroutine();
}

// Returning the child's handle runs it at once in place of the parent. It shares the parent's task
// id, so a wait inside it suspends the same record.
std::coroutine_handle<> Task::await_suspend(Handle parent) noexcept {
  auto& child = handle_.promise();
  child.scheduler = parent.promise().scheduler;
  child.task = parent.promise().task;
  child.continuation = parent;
  return handle_;
}

// Rethrows the child's exception inside the awaiting coroutine; if nobody catches it on the way
// up, it ends at the root, where Finish logs it.
void Task::await_resume() {
  if (handle_ && handle_.promise().exception) std::rethrow_exception(handle_.promise().exception);
}

bool TaskHandle::IsRunning() const { return scheduler_ && scheduler_->IsRunning(id_); }

void TaskHandle::Stop() {
  if (scheduler_) scheduler_->Stop(id_);
}

void WaitSeconds::await_suspend(Task::Handle h) const {
  h.promise().scheduler->SuspendForSeconds(h, seconds, realtime);
}

void WaitFrameCount::await_suspend(Task::Handle h) const { h.promise().scheduler->SuspendForFrames(h, frames); }

void WaitCondition::await_suspend(Task::Handle h) const { h.promise().scheduler->SuspendUntil(h, predicate); }

Scheduler::~Scheduler() { StopAll(); }

// Runs the task up to its first wait before returning, so a task that never waits is already over
// and its handle reads as not running.
TaskHandle Scheduler::Start(Task task, Component* owner) {
  Task::Handle h = task.release();
  if (!h) return {};
  uint32_t slot;
  if (!free_slots_.empty()) {
    slot = free_slots_.back();
    free_slots_.pop_back();
  } else {
    slot = uint32_t(records_.size());
    records_.emplace_back();
  }
  Record& r = records_[slot];
  r.root = h;
  r.leaf = h;
  r.owner = owner;
  r.order = next_order_++;
  r.state = State::Running;
  r.stop_requested = false;
  h.promise().scheduler = this;
  h.promise().task = {slot, r.generation};
  ++running_;
  // Taken before Resume, which may grow records_ and leave r dangling, or finish the task and
  // raise the generation.
  TaskId id{slot, r.generation};
  Resume(slot);
  return TaskHandle(this, id);
}

Scheduler::Record* Scheduler::Find(TaskId id) {
  if (id.slot >= records_.size()) return nullptr;
  Record& r = records_[id.slot];
  // A task in slot 3 with generation 5 leaves the slot at generation 6, so its old id finds
  // nothing even after the slot is reused.
  return (r.state != State::Free && r.generation == id.generation) ? &r : nullptr;
}

const Scheduler::Record* Scheduler::Find(TaskId id) const { return const_cast<Scheduler*>(this)->Find(id); }

bool Scheduler::IsRunning(TaskId id) const { return Find(id) != nullptr; }

void Scheduler::Stop(TaskId id) {
  Record* r = Find(id);
  if (!r) return;
  if (r->state == State::Running) {
    // The task is on the stack right now (it stopped itself or was stopped by something it called):
    // end it as soon as it suspends.
    r->stop_requested = true;
    return;
  }
  Destroy(id.slot);
}

void Scheduler::StopOwnedBy(const Component* owner) {
  for (uint32_t slot = 0; slot < records_.size(); ++slot) {
    Record& r = records_[slot];
    if (r.state != State::Free && r.owner == owner) Stop({slot, r.generation});
  }
}

void Scheduler::StopAll() {
  for (uint32_t slot = 0; slot < records_.size(); ++slot) {
    Record& r = records_[slot];
    if (r.state != State::Free) Stop({slot, r.generation});
  }
}

Scheduler::Record& Scheduler::Suspend(const Task::Handle& h) {
  Record& r = records_[h.promise().task.slot];
  r.leaf = h;
  r.state = State::Waiting;
  // Entries left from an earlier wait of this task no longer match.
  ++r.wait_serial;
  return r;
}

void Scheduler::SuspendForSeconds(const Task::Handle& h, double seconds, bool realtime) {
  // A zero, negative or tiny wait lasts until frame_count has moved on by at least one.
  if (seconds <= kTimeTolerance) return SuspendForFrames(h, 1);
  Record& r = Suspend(h);
  TimedEntry e{(realtime ? time_.real_time : time_.time) + seconds, r.order, h.promise().task.slot, r.generation,
               r.wait_serial};
  (realtime ? realtime_ : scaled_).push(e);
}

void Scheduler::SuspendForFrames(const Task::Handle& h, int64_t frames) {
  Record& r = Suspend(h);
  frames_.push({double(time_.frame_count + std::max<int64_t>(frames, 1)), r.order, h.promise().task.slot, r.generation,
                r.wait_serial});
}

void Scheduler::SuspendUntil(const Task::Handle& h, std::function<bool()> predicate) {
  Record& r = Suspend(h);
  polled_.push_back({std::move(predicate), h.promise().task.slot, r.generation, r.wait_serial});
}

bool Scheduler::Current(uint32_t slot, uint32_t generation, uint32_t serial) const {
  if (slot >= records_.size()) return false;
  const Record& r = records_[slot];
  return r.state == State::Waiting && r.generation == generation && r.wait_serial == serial;
}

void Scheduler::CollectDue(Heap& heap, double now, std::vector<TimedEntry>& due) {
  while (!heap.empty() && heap.top().due <= now) {
    const TimedEntry& e = heap.top();
    // Stale entries are dropped here as they come due, so stopping a task needs no search through
    // the heaps. The copy is made before pop, which ends the life of e.
    if (Current(e.slot, e.generation, e.serial)) due.push_back(e);
    heap.pop();
  }
}

void Scheduler::RunDue() {
  due_.clear();
  // Everything due is collected before anything resumes, so waits begun by resumed tasks are left
  // for the next call.
  CollectDue(scaled_, time_.time + kTimeTolerance, due_);
  CollectDue(realtime_, time_.real_time + kTimeTolerance, due_);
  // Frame counts are whole numbers, so half a frame of slack settles the comparison: at frame 10
  // the limit is 10.5, which takes 10 and leaves 11.
  CollectDue(frames_, double(time_.frame_count) + 0.5, due_);
  // Conditions are checked once a frame; predicates must not start or stop tasks.
  size_t keep = 0;
  for (size_t i = 0; i < polled_.size(); ++i) {
    PolledEntry& e = polled_[i];
    if (!Current(e.slot, e.generation, e.serial)) continue;
    if (e.predicate()) {
      due_.push_back({0, records_[e.slot].order, e.slot, e.generation, e.serial});
      continue;
    }
    // Closes the gaps in place: if the second of three conditions holds, the third moves to index
    // 1 and the list shrinks to two.
    if (keep != i) polled_[keep] = std::move(e);
    ++keep;
  }
  polled_.resize(keep);
  if (due_.empty()) return;
  std::sort(due_.begin(), due_.end(), [](const TimedEntry& a, const TimedEntry& b) { return a.order < b.order; });
  // A task resumed earlier in this loop may have stopped this one, so check again.
  for (const TimedEntry& e : due_)
    if (Current(e.slot, e.generation, e.serial)) Resume(e.slot);
}

void Scheduler::Resume(uint32_t slot) {
  // While the state is Running, Stop only sets stop_requested, since a coroutine's frame must not
  // be destroyed while it executes.
  records_[slot].state = State::Running;
  std::coroutine_handle<> leaf = records_[slot].leaf;
  leaf.resume();
  // Starting tasks inside may have grown records_: look the record up again.
  Record& r = records_[slot];
  // Tests the root, not the leaf: the leaf may have ended and its parent carried on to another
  // wait.
  if (r.root.done()) Finish(slot);
  else if (r.stop_requested) Destroy(slot);
}

void Scheduler::Finish(uint32_t slot) {
  Record& r = records_[slot];
  if (auto ex = r.root.promise().exception) {
    try {
      std::rethrow_exception(ex);
    } catch (const std::exception& e) {
      Log::Exception(std::string("Task failed: ") + e.what());
    } catch (...) {
      Log::Exception("Task failed with an unknown exception");
    }
  }
  Destroy(slot);
}

void Scheduler::Destroy(uint32_t slot) {
  Record& r = records_[slot];
  Task::Handle root = r.root;
  r.root = {};
  r.leaf = {};
  r.owner = nullptr;
  r.state = State::Free;
  r.stop_requested = false;
  // From here the task's ids and queue entries no longer match.
  ++r.generation;
  free_slots_.push_back(slot);
  --running_;
  // Destroying the frames may run destructors that stop other tasks; the record is already free.
  if (root) root.destroy();
}

}  // namespace engine
