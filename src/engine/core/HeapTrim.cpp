// glibc keeps what is freed below its heaps' tops, and what a worker thread's heap holds, unless told
// to give it back; elsewhere the allocator decides by itself.
#include "engine/core/HeapTrim.h"

#include <atomic>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace engine {
namespace {

// Below this a trim costs more (a walk over every heap, page faults when the pages are used again)
// than the memory is worth.
constexpr size_t kTrimAfter = 4u << 20;
std::atomic<size_t> freed{0};

}  // namespace

void NoteFreedMemory(size_t bytes) {
  if (freed.fetch_add(bytes, std::memory_order_relaxed) + bytes < kTrimAfter) return;
  freed.store(0, std::memory_order_relaxed);
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace engine
