/*
 * Routes each request by size either to one of the seven pools or to the system heap, and writes
 * the requested size into a word just ahead of the address it returns. release() reads that word
 * to recompute the class, so both routes always agree on where a block goes back. Pool items are
 * the class limit plus that word. Only the pool calls take the lock; the system heap path runs
 * without it.
 */
#include "base/general_allocator.h"

#include <new>

#include "base/system_heap.h"

namespace lumora {
namespace {

constexpr uint32_t kItemsPerChunk[GeneralAllocator::kClassCount] = {1200, 800, 400, 200, 100, 50, 25};
constexpr size_t kSizeWord = ChunkPool::kWord;

// Class k serves up to 16 << k bytes: 16 for class 0, 1024 for class 6.
size_t classLimit(int k) { return size_t(16) << k; }

void* withSizeWord(void* raw, size_t bytes) {
  // A failed pool or heap allocation passes null straight through, with no size word written.
  if (!raw) return nullptr;
  *static_cast<size_t*>(raw) = bytes;
  return static_cast<char*>(raw) + kSizeWord;
}

void* sizeWordOf(void* block) { return static_cast<char*>(block) - kSizeWord; }

}  // namespace

GeneralAllocator::GeneralAllocator() {
  for (int k = 0; k < kClassCount; k++) {
    uint32_t tag = 0x01010101u * uint32_t(k + 1);
    pools_[k].init(classLimit(k) + kSizeWord, kItemsPerChunk[k], false, tag);
  }
}

GeneralAllocator& GeneralAllocator::instance() {
  // Built in static storage and never destroyed, so objects may still be
  // released while other statics are torn down at exit.
  alignas(GeneralAllocator) static unsigned char storage[sizeof(GeneralAllocator)];
  static GeneralAllocator* process = new (storage) GeneralAllocator();
  return *process;
}

int GeneralAllocator::sizeClass(size_t bytes) {
  for (int k = 0; k < kClassCount; k++) {
    if (bytes <= classLimit(k)) return k;
  }
  return -1;
}

size_t GeneralAllocator::blockSize(const void* block) {
  return *reinterpret_cast<const size_t*>(static_cast<const char*>(block) - kSizeWord);
}

void* GeneralAllocator::allocate(size_t bytes) {
  int k = sizeClass(bytes);
  if (k < 0) {
    // Refuses a size whose extra word would overflow size_t.
    if (bytes > SIZE_MAX - kSizeWord) return nullptr;
    return withSizeWord(systemAllocate(bytes + kSizeWord), bytes);
  }
  std::lock_guard<std::mutex> hold(lock_);
  return withSizeWord(pools_[k].allocate(), bytes);
}

void GeneralAllocator::release(void* block) {
  if (!block) return;
  int k = sizeClass(blockSize(block));
  if (k < 0) {
    systemRelease(sizeWordOf(block));
    return;
  }
  std::lock_guard<std::mutex> hold(lock_);
  pools_[k].free(sizeWordOf(block));
}

size_t GeneralAllocator::chunkCount(int sizeClass) {
  std::lock_guard<std::mutex> hold(lock_);
  return pools_[sizeClass].chunkCount();
}

}  // namespace lumora
