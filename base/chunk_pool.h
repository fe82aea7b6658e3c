#pragma once
// A pool of fixed-size items carved out of chunks obtained from the system
// heap. Each chunk starts with a PoolChunk header followed by its slots; each
// slot starts with the address of its chunk (the owner word), so freeing an
// item finds its chunk in constant time.
//
// Invariants:
// - every chunk is on the all-chunks list (doubly linked, in making order);
// - a chunk is on the free-chunks list exactly when it has a free slot;
// - a chunk's free slots are those it was given back (a list linked through
//   the word after each owner word, newest first), then those it never
//   handed out, taken in address order. This is the order a chunk that
//   threaded all its slots in address order up front would give, without
//   touching every slot when the chunk is made;
// - with keep-empty off, no chunk with zero used slots survives a free.
//
// Words are pointer-sized so that items stay aligned for pointers and
// doubles; a chunk's payload never exceeds kMaxChunkPayload bytes, but holds
// at least one item however large the item is. Not thread-safe: pools shared
// between threads use LockedChunkPool.
#include <cstddef>
#include <cstdint>

namespace lumora {

class ChunkPool {
 public:
  static constexpr size_t kWord = sizeof(void*);
  static constexpr size_t kMaxChunkPayload = 65000;

  // A pool with no item size; every allocation fails until init().
  ChunkPool() = default;
  ChunkPool(size_t itemSize, uint32_t itemsPerChunk, bool keepEmpty, uint32_t tag);
  ~ChunkPool();
  ChunkPool(const ChunkPool&) = delete;
  ChunkPool& operator=(const ChunkPool&) = delete;

  // Sets the pool's shape; makes no chunk yet. Releases any chunk it had.
  void init(size_t itemSize, uint32_t itemsPerChunk, bool keepEmpty, uint32_t tag);

  // Null when the system refuses a new chunk.
  void* allocate();
  // `item` must come from this pool's allocate(); null is ignored.
  void free(void* item);
  // Returns every chunk to the system; items handed out become invalid.
  void releaseAll();

  size_t slotSize() const { return slotSize_; }
  uint32_t itemsPerChunk() const { return itemsPerChunk_; }
  uint32_t tag() const { return tag_; }
  bool keepEmpty() const { return keepEmpty_; }
  size_t chunkCount() const { return chunkCount_; }

  // The number the chunk holding `item` got when it was made.
  static uint16_t chunkNumberOf(const void* item);

 private:
  struct PoolChunk;
  struct Slot;

  static bool hasFreeSlot(const PoolChunk* chunk);
  PoolChunk* makeChunk();
  void returnChunk(PoolChunk* chunk);
  void pushFreeChunk(PoolChunk* chunk);
  void unlinkFreeChunk(PoolChunk* chunk);

  size_t slotSize_ = 0;
  uint32_t itemsPerChunk_ = 0;
  uint32_t tag_ = 0;
  uint16_t chunkCounter_ = 0;
  bool keepEmpty_ = false;
  PoolChunk* firstChunk_ = nullptr;
  PoolChunk* lastChunk_ = nullptr;
  PoolChunk* freeChunks_ = nullptr;
  size_t chunkCount_ = 0;
};

}  // namespace lumora
