// Carries work from the ad networks' own threads to the frame loop. Any thread may enqueue; once a
// frame the registered dispatcher runs everything queued, oldest first, so callbacks raised on other
// threads run in arrival order during the next frame.
//
// Each engine has its own queue and its own registered dispatcher (EngineLocal.h). The static calls
// reach the current engine's, so they are for the frame loop; a thread that is to enqueue later is
// handed the queue itself on the frame loop (CurrentQueue()), and enqueues there from any thread. The
// queue is the only shared structure, guarded by one re-entrant lock that the drain holds while it
// runs the callbacks: a callback may enqueue more work, which runs in the same drain, while another
// thread's enqueue waits until the drain ends.
#pragma once

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/EngineLocal.h"
#include "game/ads/SdkThreadErrors.h"

// What Instance() throws when no dispatcher is registered.
class NoDispatcherError : public std::runtime_error {
 public:
  NoDispatcherError();
};

class MainThreadDispatcher : public engine::Component {
  MIXSTAGE_COMPONENT(MainThreadDispatcher, "MainThreadDispatcher")
 public:
  // One engine's queue. Every member may be called on any thread.
  class Queue {
   public:
    // Starts `task` on the registered dispatcher during the next drain.
    void Enqueue(engine::Task task);
    // Runs `action` during the next drain (as Enqueue(ActionWrapper(action)) would, without a task
    // frame per action: the action runs at the same point of the drain either way).
    void Enqueue(std::function<void()> action);
    // A dispatcher is registered to drain the queue.
    bool HasDispatcher() const { return _instance.load() != nullptr; }
    // Callbacks waiting for the next drain.
    size_t QueuedCount() const;

   private:
    friend class MainThreadDispatcher;
    // A queued callback, stamped with the registration it was queued for: work queued for a
    // dispatcher that has gone never runs on a later one.
    struct Entry {
      uint64_t registration;
      std::function<void(MainThreadDispatcher&)> run;
    };
    void Push(std::function<void(MainThreadDispatcher&)> run);

    std::atomic<MainThreadDispatcher*> _instance{nullptr};
    std::atomic<uint64_t> _registration{0};
    mutable std::recursive_mutex _lock;
    std::deque<Entry> _executionQueue;
  };

  // The current engine's queue, for a thread to enqueue on later; frame loop.
  static std::shared_ptr<Queue> CurrentQueue() { return _queue.shared(); }
  // The current engine's registered dispatcher; throws NoDispatcherError when there is none.
  static MainThreadDispatcher& Instance();
  static bool Exists() { return _queue->HasDispatcher(); }

  // Enqueue on the current engine's queue; frame loop (another thread uses its Queue).
  static void Enqueue(engine::Task task) { _queue->Enqueue(std::move(task)); }
  static void Enqueue(std::function<void()> action) { _queue->Enqueue(std::move(action)); }
  // A frame task that runs `action` on its first step and finishes one frame later.
  static engine::Task ActionWrapper(std::function<void()> action);
  // Enqueues `action`; the returned task completes after the action ran. Start it on a component.
  static engine::Task EnqueueAsync(std::function<void()> action);

  // Callbacks waiting for the current engine's next drain.
  static size_t QueuedCount() { return _queue->QueuedCount(); }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Drain();

  static inline engine::EngineLocal<Queue> _queue;
  // This dispatcher's engine's queue, taken when it wakes.
  Queue* _ownQueue = nullptr;
};

// Hands a component's events from an SDK's thread to the frame loop: each one runs there, during the
// next drain of its engine's dispatcher, if the component is still there by then. Without a
// dispatcher the event is lost and `errors` brings the reason to the log on the component's next
// frame. Made on the frame loop (it takes the current engine's queue); called on any thread.
template <class T>
class SdkHandoff {
 public:
  SdkHandoff(T& owner, std::shared_ptr<SdkThreadErrors> errors, const char* who)
      : owner_(&owner), queue_(MainThreadDispatcher::CurrentQueue()), errors_(std::move(errors)), who_(who) {}

  void operator()(std::function<void(T&)> fn) const {
    if (!queue_->HasDispatcher()) {
      errors_->Add(std::string(who_) + ": " + NoDispatcherError().what());
      return;
    }
    queue_->Enqueue(std::function<void()>([owner = owner_, fn = std::move(fn)] {
      if (T* target = owner.get()) fn(*target);
    }));
  }

 private:
  engine::Handle<T> owner_;
  std::shared_ptr<MainThreadDispatcher::Queue> queue_;
  std::shared_ptr<SdkThreadErrors> errors_;
  const char* who_;
};
