// Frame tasks: C++20 coroutines owned by a component and resumed by the frame loop.
//
//   Task Blink() { while (true) { co_await Wait(0.5); Toggle(); } }
//   TaskHandle h = StartTask(Blink());
//
// Starting a task runs it at once up to its first wait. A wait of d seconds ends on the first frame
// whose elapsed time since the wait began reaches d (within kTimeTolerance); a wait of 0 resumes on the
// next frame. Due tasks resume once a frame, in the order they were started. Awaiting another Task runs
// it as a nested step of the same task. Waiting tasks sit in timer heaps, so they cost nothing until due.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Time.h"

namespace engine {

class Component;
class Scheduler;

struct TaskId {
  uint32_t slot = UINT32_MAX;
  uint32_t generation = 0;
  bool operator==(const TaskId&) const = default;
};

// The coroutine type of a frame task. Lazy: it runs only when started or awaited.
class Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    Scheduler* scheduler = nullptr;
    TaskId task;                           // the scheduled task this frame belongs to
    std::coroutine_handle<> continuation;  // the frame awaiting this one, if nested
    std::exception_ptr exception;

    Task get_return_object() { return Task(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }
  };

  Task() = default;
  explicit Task(Handle h) : handle_(h) {}
  Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Task& operator=(Task&& o) noexcept;
  Task(const Task&) = delete;
  ~Task();

  bool valid() const { return bool(handle_); }
  Handle release() { return std::exchange(handle_, {}); }

  // Awaiting a task inside another task runs it as a nested step.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  std::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume();

 private:
  Handle handle_;
};

// A handle to a started task. Stopping a finished or already stopped task is harmless.
class TaskHandle {
 public:
  TaskHandle() = default;
  TaskHandle(Scheduler* s, TaskId id) : scheduler_(s), id_(id) {}
  bool IsRunning() const;
  void Stop();
  TaskId id() const { return id_; }
  explicit operator bool() const { return IsRunning(); }

 private:
  Scheduler* scheduler_ = nullptr;
  TaskId id_;
};

// What a suspended task waits for.
struct WaitSeconds {
  double seconds;
  bool realtime;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitFrameCount {
  int64_t frames;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitCondition {
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Task::Handle h) const;
  void await_resume() const noexcept {}
};

// Waits d seconds of scaled time (frozen while the time scale is 0).
inline WaitSeconds Wait(double seconds) { return {seconds, false}; }
// Waits d seconds of real time, whatever the time scale.
inline WaitSeconds WaitRealtime(double seconds) { return {seconds, true}; }
// Resumes on the next frame.
inline WaitFrameCount NextFrame() { return {1}; }
// Resumes n frames later (n <= 0 counts as 1).
inline WaitFrameCount WaitFrames(int64_t n) { return {n < 1 ? 1 : n}; }
// Resumes on the first later frame on which the predicate holds; checked once a frame.
inline WaitCondition WaitUntil(std::function<bool()> predicate) { return {std::move(predicate)}; }

// Runs the tasks of one engine. Owned by the engine; frame-loop thread only.
class Scheduler {
 public:
  explicit Scheduler(const Time& time) : time_(time) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  // Starts a task owned by `owner` (may be null) and runs it up to its first wait.
  TaskHandle Start(Task task, Component* owner);
  // Stops a task; a task that stops itself while running ends at its next wait.
  void Stop(TaskId id);
  void StopOwnedBy(const Component* owner);
  void StopAll();
  bool IsRunning(TaskId id) const;
  // Resumes every task that is due on this frame, in start order.
  void RunDue();
  size_t running_count() const { return running_; }

  // Called by the awaiters.
  void SuspendForSeconds(const Task::Handle& h, double seconds, bool realtime);
  void SuspendForFrames(const Task::Handle& h, int64_t frames);
  void SuspendUntil(const Task::Handle& h, std::function<bool()> predicate);

 private:
  enum class State : uint8_t { Free, Waiting, Running };
  struct Record {
    Task::Handle root;
    std::coroutine_handle<> leaf;  // the innermost frame to resume
    const Component* owner = nullptr;
    uint64_t order = 0;  // start order
    uint32_t generation = 0;
    uint32_t wait_serial = 0;  // bumps on every suspend; stale timer entries are skipped
    State state = State::Free;
    bool stop_requested = false;
  };
  struct TimedEntry {
    double due;
    uint64_t order;
    uint32_t slot, generation, serial;
    bool operator>(const TimedEntry& o) const { return due != o.due ? due > o.due : order > o.order; }
  };
  struct PolledEntry {
    std::function<bool()> predicate;
    uint32_t slot, generation, serial;
  };
  using Heap = std::priority_queue<TimedEntry, std::vector<TimedEntry>, std::greater<TimedEntry>>;

  Record* Find(TaskId id);
  const Record* Find(TaskId id) const;
  Record& Suspend(const Task::Handle& h);
  void Resume(uint32_t slot);
  void Finish(uint32_t slot);
  void Destroy(uint32_t slot);
  bool Current(uint32_t slot, uint32_t generation, uint32_t serial) const;
  void CollectDue(Heap& heap, double now, std::vector<TimedEntry>& due);

  const Time& time_;
  std::vector<Record> records_;
  std::vector<uint32_t> free_slots_;
  Heap scaled_, realtime_, frames_;
  std::vector<PolledEntry> polled_;
  std::vector<TimedEntry> due_;  // reused every frame
  uint64_t next_order_ = 1;
  size_t running_ = 0;
};

}  // namespace engine
