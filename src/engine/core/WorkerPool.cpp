/*
 * Shares out a batch through one atomic word, next_, with the batch number in its high half and
 * the next index in its low half. Run publishes the batch under mutex_, wakes the workers, drains
 * it alongside them and sleeps until finished_ reaches the count. Workers copy the batch under the
 * lock and drain it outside.
 */
#include "engine/core/WorkerPool.h"

#include <algorithm>
#include <utility>

#include "engine/core/Threads.h"

namespace engine {

int WorkerPool::DefaultWorkers() {
  if (!ThreadsAvailable()) return 0;
  const int cores = int(std::thread::hardware_concurrency());
  // hardware_concurrency may report 0, which gives -1 and clamps to no workers; 8 cores give 7,
  // clamped to 4.
  return std::clamp(cores - 1, 0, kMostWorkers);
}

WorkerPool::WorkerPool(int workers) {
  if (!ThreadsAvailable()) return;
  for (int i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

namespace {

constexpr uint64_t Tag(uint64_t batch) { return (batch & 0xffffffffu) << 32; }

}  // namespace

void WorkerPool::Run(size_t count, const std::function<void(size_t)>& task) {
  if (threads_.empty() || count < 2) {
    for (size_t i = 0; i < count; ++i) task(i);
    return;
  }
  uint64_t batch = 0;
  {
    std::lock_guard lock(mutex_);
    batch = ++batch_;
    task_ = &task;
    count_ = std::min<size_t>(count, 0xffffffffu);
    finished_.store(0);
    next_.store(Tag(batch));
  }
  wake_.notify_all();
  Drain(batch, task, count_);
  std::unique_lock lock(mutex_);
  // Drain returns once no index is left to take, while workers may still be inside tasks that use
  // the caller's function.
  done_.wait(lock, [&] { return finished_.load() == count_; });
  task_ = nullptr;
  const std::exception_ptr error = std::exchange(error_, nullptr);
  lock.unlock();
  if (error) std::rethrow_exception(error);
}

void WorkerPool::Drain(uint64_t batch, const std::function<void(size_t)>& task, size_t count) {
  uint64_t next = next_.load();
  for (;;) {
    // A task taken with the batch's tag keeps the batch (and `task`) alive until it has returned.
    if ((next & ~uint64_t(0xffffffffu)) != Tag(batch) || (next & 0xffffffffu) >= count) return;
    // A failed exchange reloads next, so the tag and range are checked again before another try.
    if (!next_.compare_exchange_weak(next, next + 1)) continue;
    try {
      task(size_t(next & 0xffffffffu));
    } catch (...) {
      // Kept before the task counts as returned, so the caller finds it once all have.
      std::lock_guard lock(mutex_);
      if (!error_) error_ = std::current_exception();
    }
    // The last task to return takes the mutex before notifying, so the signal cannot fall between
    // the caller's check and its sleep.
    if (finished_.fetch_add(1) + 1 == count) {
      std::lock_guard lock(mutex_);
      done_.notify_one();
    }
    next = next_.load();
  }
}

void WorkerPool::Work() {
  uint64_t seen = 0;
  for (;;) {
    const std::function<void(size_t)>* task = nullptr;
    size_t count = 0;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || batch_ != seen; });
      if (stop_) return;
      seen = batch_;
      task = task_;
      count = count_;
    }
    if (task) Drain(seen, *task, count);  // (none: the batch has ended already)
  }
}

}  // namespace engine
