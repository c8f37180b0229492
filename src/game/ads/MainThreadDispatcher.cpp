// The queue and its once-a-frame drain.
#include "game/ads/MainThreadDispatcher.h"

#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"

NoDispatcherError::NoDispatcherError()
    : std::runtime_error(
          "No MainThreadDispatcher object was found in the scene. Add one (a node with the MainThreadDispatcher "
          "component) to the scene so that work from other threads can run on the frame loop.") {}

MainThreadDispatcher& MainThreadDispatcher::Instance() {
  MainThreadDispatcher* dispatcher = _queue->_instance.load();
  // Throwing lets callers use the reference without a null check; Exists() is the way to ask
  // first.
  if (!dispatcher) throw NoDispatcherError();
  return *dispatcher;
}

void MainThreadDispatcher::Queue::Push(std::function<void(MainThreadDispatcher&)> run) {
  // Awake and OnDestroy change the registration under this same lock, so the stamp read below
  // cannot go stale before the entry is in the queue.
  std::lock_guard lock(_lock);
  _executionQueue.push_back({_registration.load(), std::move(run)});
}

void MainThreadDispatcher::Queue::Enqueue(engine::Task task) {
  // A std::function must be copyable; the task is not, so it travels in a shared holder.
  auto holder = std::make_shared<engine::Task>(std::move(task));
  // Running the entry empties the holder, so it can run only once; Drain removes an entry before
  // running it.
  Push([holder](MainThreadDispatcher& dispatcher) { dispatcher.StartTask(std::move(*holder)); });
}

void MainThreadDispatcher::Queue::Enqueue(std::function<void()> action) {
  Push([action = std::move(action)](MainThreadDispatcher&) { action(); });
}

size_t MainThreadDispatcher::Queue::QueuedCount() const {
  std::lock_guard lock(_lock);
  return _executionQueue.size();
}

engine::Task MainThreadDispatcher::ActionWrapper(std::function<void()> action) {
  action();
  co_await engine::NextFrame();
}

engine::Task MainThreadDispatcher::EnqueueAsync(std::function<void()> action) {
  // The flag is shared because the queued action and the waiting task each need it, and either may
  // be released first.
  auto done = std::make_shared<std::atomic<bool>>(false);
  Enqueue([action = std::move(action), done] {
    // The waiting task ends even when the action fails; the drain logs the failure.
    struct Mark {
      std::atomic<bool>& flag;
      ~Mark() { flag.store(true); }
    } mark{*done};
    action();
  });
  co_await engine::WaitUntil([done] { return done->load(); });
}

void MainThreadDispatcher::Awake() {
  // Update and OnDestroy use this pointer, so they stay with the queue of the engine this
  // dispatcher woke in.
  _ownQueue = &_queue.get();
  Queue& queue = *_ownQueue;
  {
    // Under the queue's lock, so nothing is stamped for this registration before it exists.
    std::lock_guard lock(queue._lock);
    if (!queue._instance.load()) {
      // The first dispatcher gets registration 1, so work stamped 0 before it woke is dropped. Its
      // removal makes the number 2 and the next dispatcher takes 3, which likewise drops whatever
      // was queued in between.
      ++queue._registration;
      queue._instance.store(this);
      engine().scenes().KeepAcrossLoads(node());
      return;
    }
  }
  // A second dispatcher removes its whole node, not just this component.
  if (queue._instance.load() != this) engine::Destroy(node());
}

void MainThreadDispatcher::Update() {
  // A duplicate must not run the registered dispatcher's work while it waits to be destroyed.
  if (_ownQueue->_instance.load() == this) Drain();
}

void MainThreadDispatcher::Drain() {
  Queue& queue = *_ownQueue;
  std::lock_guard lock(queue._lock);
  const uint64_t current = queue._registration.load();
  while (!queue._executionQueue.empty()) {
    // The entry is taken out before it runs because its callback may push to the deque or, by
    // destroying the dispatcher, clear it. The loop ends only when the queue is empty, so a
    // callback that always enqueues another would hold up the frame.
    Queue::Entry entry = std::move(queue._executionQueue.front());
    queue._executionQueue.pop_front();
    if (entry.registration != current) continue;
    // One failing callback is logged and the entries behind it still run.
    try {
      entry.run(*this);
    } catch (const std::exception& e) {
      engine::Log::Exception(std::string("MainThreadDispatcher: ") + e.what());
    }
  }
}

void MainThreadDispatcher::OnDestroy() {
  if (!_ownQueue) return;
  Queue& queue = *_ownQueue;
  std::lock_guard lock(queue._lock);
  // A duplicate being destroyed must leave the registered dispatcher and its queued work alone.
  if (queue._instance.load() != this) return;
  queue._instance.store(nullptr);
  // Whatever was queued for this frame loop goes with it.
  ++queue._registration;
  queue._executionQueue.clear();
}
