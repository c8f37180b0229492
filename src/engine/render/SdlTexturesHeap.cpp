// A freed picture of a few megabytes stays in glibc's heap once its threshold for mapping blocks has
// moved up past it (it does after the first such block is freed), and a session that visits every
// theme then peaks at the sum of them. A mapping of its own is unmapped when freed.
#include "engine/render/SdlTexturesHeap.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define MIXSTAGE_SANITIZED 1
#endif
#endif

#if defined(__GLIBC__) && !defined(MIXSTAGE_SANITIZED)
#include <sys/mman.h>
#define MIXSTAGE_MAP_SDL_BUFFERS 1
#endif

namespace engine {

#ifdef MIXSTAGE_MAP_SDL_BUFFERS
namespace {

constexpr size_t kMapFrom = 256u << 10;
constexpr size_t kPage = 4096;
// Blocks begin this far into their mapping, which keeps SDL's SIMD alignment and tells a mapped block
// from most others by its address alone.
constexpr size_t kOffset = 64;

struct Allocator {
  SDL_malloc_func malloc = nullptr;
  SDL_calloc_func calloc = nullptr;
  SDL_realloc_func realloc = nullptr;
  SDL_free_func free = nullptr;
};
Allocator original;
std::mutex mutex;
std::unordered_map<void*, size_t>* mapped = nullptr;  // block -> its mapping's length; never freed

void* MapBlock(size_t size) {
  if (size > SIZE_MAX - kOffset - kPage) return nullptr;
  const size_t length = (size + kOffset + kPage - 1) & ~(kPage - 1);
  void* base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return nullptr;
  void* block = static_cast<char*>(base) + kOffset;
  std::lock_guard lock(mutex);
  mapped->emplace(block, length);
  return block;
}

// The length of the block's mapping, or 0 for a block of the original allocator.
size_t MappingOf(void* block) {
  if ((reinterpret_cast<uintptr_t>(block) & (kPage - 1)) != kOffset) return 0;
  std::lock_guard lock(mutex);
  auto it = mapped->find(block);
  return it == mapped->end() ? 0 : it->second;
}

void Free(void* block) {
  if (!block) return;
  if (const size_t length = MappingOf(block)) {
    {
      std::lock_guard lock(mutex);
      mapped->erase(block);
    }
    munmap(static_cast<char*>(block) - kOffset, length);
    return;
  }
  original.free(block);
}

void* Malloc(size_t size) { return size >= kMapFrom ? MapBlock(size) : original.malloc(size); }

void* Calloc(size_t count, size_t size) {
  if (size != 0 && count > SIZE_MAX / size) return nullptr;
  // A fresh mapping is zeroed already.
  return count * size >= kMapFrom ? MapBlock(count * size) : original.calloc(count, size);
}

void* Realloc(void* block, size_t size) {
  if (!block) return Malloc(size);
  const size_t length = MappingOf(block);
  // A block of the original allocator stays with it: its size is not known here.
  if (length == 0) return original.realloc(block, size);
  const size_t room = length - kOffset;
  if (size <= room && size >= kMapFrom / 2) return block;
  void* moved = Malloc(size);
  if (!moved) return nullptr;
  std::memcpy(moved, block, size < room ? size : room);
  Free(block);
  return moved;
}

}  // namespace

void MapLargeSdlBuffers() {
  static std::once_flag once;
  std::call_once(once, [] {
    mapped = new std::unordered_map<void*, size_t>();
    SDL_GetMemoryFunctions(&original.malloc, &original.calloc, &original.realloc, &original.free);
    SDL_SetMemoryFunctions(Malloc, Calloc, Realloc, Free);
  });
}
#else
void MapLargeSdlBuffers() {}
#endif

}  // namespace engine
