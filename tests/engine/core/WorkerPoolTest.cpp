// The pool runs every task of a batch exactly once, on its workers and the caller, and hands back
// what they wrote and the first error; with no workers or one task everything runs on the caller.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "engine/core/WorkerPool.h"

namespace engine {
namespace {

TEST(WorkerPool, EveryTaskRunsOnceAndItsWritesAreSeen) {
  struct Case {
    int workers;
    size_t tasks;
  };
  for (const Case c : {Case{0, 5}, Case{1, 0}, Case{1, 1}, Case{1, 9}, Case{3, 2}, Case{3, 7}, Case{4, 1000}}) {
    SCOPED_TRACE(testing::Message() << c.workers << " workers, " << c.tasks << " tasks");
    WorkerPool pool(c.workers);
    // Batch after batch on the same threads: none may miss a batch or run one twice.
    for (int batch = 0; batch < 20; ++batch) {
      std::vector<int> runs(c.tasks, 0);  // plain ints: each written by one task, read after Run
      pool.Run(c.tasks, [&](size_t i) { runs[i] += batch + 1; });
      for (size_t i = 0; i < c.tasks; ++i) ASSERT_EQ(runs[i], batch + 1) << "task " << i << ", batch " << batch;
    }
  }
}

TEST(WorkerPool, WithoutWorkersOrWithOneTaskEverythingRunsOnTheCallerInOrder) {
  for (const auto& [workers, tasks] : {std::pair{0, size_t(6)}, std::pair{3, size_t(1)}}) {
    WorkerPool pool(workers);
    std::vector<size_t> order;
    std::vector<std::thread::id> threads;
    pool.Run(tasks, [&](size_t i) {
      order.push_back(i);
      threads.push_back(std::this_thread::get_id());
    });
    ASSERT_EQ(order.size(), tasks);
    for (size_t i = 0; i < tasks; ++i) {
      EXPECT_EQ(order[i], i);
      EXPECT_EQ(threads[i], std::this_thread::get_id());
    }
  }
}

TEST(WorkerPool, WorkersShareTheBatchWithTheCaller) {
  WorkerPool pool(3);
  ASSERT_EQ(pool.workers(), 3);
  // Each task waits until four have started, which only happens if the workers and the caller all run one.
  std::atomic<int> started{0};
  std::vector<std::thread::id> threads(4);
  pool.Run(4, [&](size_t i) {
    threads[i] = std::this_thread::get_id();
    started.fetch_add(1);
    while (started.load() < 4) std::this_thread::yield();
  });
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = i + 1; j < 4; ++j) EXPECT_NE(threads[i], threads[j]);
}

TEST(WorkerPool, AnErrorIsRaisedOnTheCallerAfterTheOthersReturn) {
  for (const int workers : {0, 2}) {
    WorkerPool pool(workers);
    std::atomic<int> finished{0};
    EXPECT_THROW(pool.Run(8,
                          [&](size_t i) {
                            if (i == 3) throw std::runtime_error("task 3");
                            finished.fetch_add(1);
                          }),
                 std::runtime_error);
    const int seen = finished.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(finished.load(), seen) << "a task ran after Run returned";
    // The pool is still usable.
    std::vector<int> runs(5, 0);
    pool.Run(5, [&](size_t i) { ++runs[i]; });
    EXPECT_EQ(runs, std::vector<int>(5, 1));
  }
}

}  // namespace
}  // namespace engine
