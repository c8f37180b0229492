// The browser build's pool has no threads (see src/app/web/README.md): every batch runs on the caller,
// in order.
#include "engine/core/WorkerPool.h"

namespace engine {

int WorkerPool::DefaultWorkers() { return 0; }

WorkerPool::WorkerPool(int) {}

WorkerPool::~WorkerPool() = default;

void WorkerPool::Run(size_t count, const std::function<void(size_t)>& task) {
  for (size_t i = 0; i < count; ++i) task(i);
}

void WorkerPool::Drain(uint64_t, const std::function<void(size_t)>&, size_t) {}

void WorkerPool::Work() {}

}  // namespace engine
