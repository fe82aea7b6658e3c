#pragma once
// The allocator behind every ordinary object of the player. Requests of up
// to 1024 bytes are served by seven size-class pools (16, 32, ... 1024 bytes);
// larger ones go to the system heap. Every block carries its requested size
// in the word just before the caller's address, which is how release() finds
// its class again. Failure yields null, never an exception. One lock guards
// all of it, so any thread may allocate and release.
#include <cstddef>
#include <cstdint>
#include <mutex>

#include "base/chunk_pool.h"

namespace lumora {

class GeneralAllocator {
 public:
  static constexpr int kClassCount = 7;
  static constexpr size_t kLargestClass = 1024;

  GeneralAllocator();
  GeneralAllocator(const GeneralAllocator&) = delete;
  GeneralAllocator& operator=(const GeneralAllocator&) = delete;

  // The process-wide allocator; made on first use, so calling it first thing
  // at start-up makes it before any other object.
  static GeneralAllocator& instance();

  // Null when the pool or the system gives nothing.
  void* allocate(size_t bytes);
  // Null is ignored.
  void release(void* block);

  // The class serving `bytes`, or -1 for the system heap.
  static int sizeClass(size_t bytes);
  // The requested size recorded with a block from allocate().
  static size_t blockSize(const void* block);
  size_t chunkCount(int sizeClass);

 private:
  std::mutex lock_;
  ChunkPool pools_[kClassCount];
};

// What the rest of the player calls for its objects.
inline void* allocate(size_t bytes) { return GeneralAllocator::instance().allocate(bytes); }
inline void release(void* block) { GeneralAllocator::instance().release(block); }

}  // namespace lumora
