#pragma once
// A typed keep-empty pool for the renderer's records: edges, active edges
// and coverage runs. Chunks stay once made, so after the first frames have
// grown the pools, painting allocates nothing. No lock: a pool belongs to
// the thread that renders.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "base/chunk_pool.h"

namespace lumora {

template <typename T>
class RecordPool {
  static_assert(std::is_trivially_destructible_v<T>, "records are released without destructors");
  static_assert(sizeof(T) >= sizeof(void*), "reserve() links free records through their first word");

 public:
  static constexpr uint32_t kTag = 0x52454344;  // "RECD"

  explicit RecordPool(uint32_t recordsPerChunk = 256) : pool_(sizeof(T), recordsPerChunk, true, kTag) {}

  // A value-initialised record, or null when memory is exhausted.
  T* allocate() {
    void* slot = pool_.allocate();
    if (!slot) return nullptr;
    ++live_;
    return new (slot) T();
  }

  void release(T* record) {
    if (!record) return;
    pool_.free(record);
    --live_;
  }

  // Grows until `count` more records can be taken without growing again.
  bool reserve(size_t count) {
    if (capacity() - live_ >= count) return true;
    void* taken = nullptr;
    bool ok = true;
    for (size_t i = 0; i < count; ++i) {
      void* slot = pool_.allocate();
      if (!slot) {
        ok = false;
        break;
      }
      *static_cast<void**>(slot) = taken;
      taken = slot;
    }
    while (taken) {
      void* next = *static_cast<void**>(taken);
      pool_.free(taken);
      taken = next;
    }
    return ok;
  }

  size_t live() const { return live_; }

 private:
  size_t capacity() const { return pool_.chunkCount() * pool_.itemsPerChunk(); }

  ChunkPool pool_;
  size_t live_ = 0;
};

}  // namespace lumora
