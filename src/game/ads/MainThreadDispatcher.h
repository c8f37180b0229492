// Carries work from the ad networks' own threads to the frame loop. Any thread may enqueue; once a
// frame the registered dispatcher runs everything queued, oldest first, so callbacks raised on other
// threads run in arrival order during the next frame.
//
// Threads: Instance(), Exists() and the Enqueue calls on any thread; everything else on the frame
// loop. The queue is the only shared structure, guarded by one re-entrant lock that the drain holds
// while it runs the callbacks: a callback may enqueue more work, which runs in the same drain, while
// another thread's enqueue waits until the drain ends.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>

#include "engine/core/Component.h"

// What Instance() throws when no dispatcher is registered.
class NoDispatcherError : public std::runtime_error {
 public:
  NoDispatcherError();
};

class MainThreadDispatcher : public engine::Component {
  MIXSTAGE_COMPONENT(MainThreadDispatcher, "MainThreadDispatcher")
 public:
  // The registered dispatcher; throws NoDispatcherError when there is none.
  static MainThreadDispatcher& Instance();
  static bool Exists() { return _instance.load() != nullptr; }

  // Starts `task` on the dispatcher during the next drain.
  static void Enqueue(engine::Task task);
  // Runs `action` during the next drain (as Enqueue(ActionWrapper(action)) would, without a task
  // frame per action: the action runs at the same point of the drain either way).
  static void Enqueue(std::function<void()> action);
  // A frame task that runs `action` on its first step and finishes one frame later.
  static engine::Task ActionWrapper(std::function<void()> action);
  // Enqueues `action`; the returned task completes after the action ran. Start it on a component.
  static engine::Task EnqueueAsync(std::function<void()> action);

  // Callbacks waiting for the next drain; any thread.
  static size_t QueuedCount();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  // A queued callback, stamped with the registration it was queued for: work queued for a
  // dispatcher that has gone never runs on a later one.
  struct Entry {
    uint64_t registration;
    std::function<void(MainThreadDispatcher&)> run;
  };
  static void Push(std::function<void(MainThreadDispatcher&)> run);
  void Drain();

  static inline std::atomic<MainThreadDispatcher*> _instance{nullptr};
  static inline std::atomic<uint64_t> _registration{0};
  static inline std::recursive_mutex _lock;
  static inline std::deque<Entry> _executionQueue;
};
