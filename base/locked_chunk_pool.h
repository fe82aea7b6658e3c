#pragma once
// A ChunkPool that owns a lock, for pools whose items are made and freed on
// several threads (the script-object pool, for one).
#include <mutex>

#include "base/chunk_pool.h"

namespace lumora {

class LockedChunkPool {
 public:
  LockedChunkPool() = default;
  LockedChunkPool(size_t itemSize, uint32_t itemsPerChunk, bool keepEmpty, uint32_t tag)
      : pool_(itemSize, itemsPerChunk, keepEmpty, tag) {}

  void init(size_t itemSize, uint32_t itemsPerChunk, bool keepEmpty, uint32_t tag) {
    std::lock_guard<std::mutex> hold(lock_);
    pool_.init(itemSize, itemsPerChunk, keepEmpty, tag);
  }
  void* allocate() {
    std::lock_guard<std::mutex> hold(lock_);
    return pool_.allocate();
  }
  void free(void* item) {
    std::lock_guard<std::mutex> hold(lock_);
    pool_.free(item);
  }
  void releaseAll() {
    std::lock_guard<std::mutex> hold(lock_);
    pool_.releaseAll();
  }
  size_t chunkCount() {
    std::lock_guard<std::mutex> hold(lock_);
    return pool_.chunkCount();
  }

 private:
  std::mutex lock_;
  ChunkPool pool_;
};

}  // namespace lumora
