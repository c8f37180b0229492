// A few threads kept for the life of their owner that run one batch of independent tasks at a time,
// the caller working alongside them and returning when every task has. Which data a task may touch
// is its caller's promise: the pool only guarantees that everything a task wrote is visible to the
// caller once Run returns. The browser build has no threads (Threads.h): there every pool has none.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class WorkerPool {
 public:
  // The most workers DefaultWorkers gives: past four, a frame's few layers are too few to share out.
  static constexpr int kMostWorkers = 4;
  // A count that suits this machine: one fewer than its cores (the caller is one), at most kMostWorkers;
  // 0 where threads cannot start.
  static int DefaultWorkers();

  // Starts `workers` threads (none for 0 or less, or where threads cannot start).
  explicit WorkerPool(int workers);
  // Stops and joins the threads (never while Run is running).
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  int workers() const { return int(threads_.size()); }
  // Calls task(i) once for each i in [0, count), on the workers and the calling thread, in no fixed
  // order, and returns when all have returned: a worker slow to wake does not hold it up once the
  // others have run every task. With no workers, or one task, every call is made here in order of i
  // (no thread is woken). The first error a task lets escape is raised here, after every other task
  // has run. Only the owner's thread calls Run.
  void Run(size_t count, const std::function<void(size_t)>& task);

 private:
  void Work();
  // Runs tasks of batch `batch` while any is left, keeping the first error in error_.
  void Drain(uint64_t batch, const std::function<void(size_t)>& task, size_t count);

  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  // The batch, guarded by mutex_: a worker copies them when it wakes.
  uint64_t batch_ = 0;
  const std::function<void(size_t)>* task_ = nullptr;
  size_t count_ = 0;
  bool stop_ = false;
  std::exception_ptr error_;
  // The next task to take, below the batch's number (its low 32 bits): a worker that wakes after its
  // batch ended takes nothing from the next one through a stale copy of it.
  std::atomic<uint64_t> next_{0};
  std::atomic<size_t> finished_{0};  // tasks of the batch that have returned
};

}  // namespace engine
