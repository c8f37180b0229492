#include "engine/core/WorkerPool.h"

#include <algorithm>
#include <utility>

#include "engine/core/Threads.h"

namespace engine {

int WorkerPool::DefaultWorkers() {
  if (!ThreadsAvailable()) return 0;
  const int cores = int(std::thread::hardware_concurrency());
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

void WorkerPool::Run(size_t count, const std::function<void(size_t)>& task) {
  if (threads_.empty() || count < 2) {
    for (size_t i = 0; i < count; ++i) task(i);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    task_ = &task;
    count_ = count;
    next_.store(0, std::memory_order_relaxed);
    busy_ = int(threads_.size());
    ++batch_;
  }
  wake_.notify_all();
  std::exception_ptr error;
  try {
    Drain();
  } catch (...) {
    error = std::current_exception();
    // The others still run the tasks left; none may outlive this call.
    next_.store(count, std::memory_order_relaxed);
  }
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return busy_ == 0; });
  task_ = nullptr;
  if (!error) error = std::exchange(error_, nullptr);
  error_ = nullptr;
  lock.unlock();
  if (error) std::rethrow_exception(error);
}

void WorkerPool::Drain() {
  for (size_t i = next_.fetch_add(1, std::memory_order_relaxed); i < count_; i = next_.fetch_add(1, std::memory_order_relaxed))
    (*task_)(i);
}

void WorkerPool::Work() {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || batch_ != seen; });
      if (stop_) return;
      seen = batch_;
    }
    std::exception_ptr error;
    try {
      Drain();
    } catch (...) {
      error = std::current_exception();
      next_.store(count_, std::memory_order_relaxed);
    }
    std::lock_guard lock(mutex_);
    if (error && !error_) error_ = error;
    if (--busy_ == 0) done_.notify_one();
  }
}

}  // namespace engine
