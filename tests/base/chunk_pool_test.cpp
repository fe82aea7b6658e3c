/*
 * Tests for ChunkPool, which carves fixed-size slots out of chunks taken from the system heap, and
 * for LockedChunkPool, which two threads share. The tests check how the slot size and the items
 * per chunk follow from the item size and the requested count. They check that freed slots are
 * reused first and that an emptied chunk goes back to the heap unless the pool keeps empty chunks.
 * They also check that chunk numbers keep increasing, and that a refused chunk gives null while
 * the pool stays usable.
 */
#include "base/chunk_pool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "base/locked_chunk_pool.h"
#include "base/system_heap.h"

namespace lumora {
namespace {

constexpr uint32_t kTag = 0x74657374;

// Worked with w = 8: 10 bytes round up to 16, plus the owner word, gives 24. 1000-byte items take
// 1008-byte slots, and 65000 / 1008 = 64 items fit per chunk. A request for 0 items still gets one
// per chunk.
TEST(ChunkPoolTest, ShapesSlotsAndChunkSize) {
  struct Case {
    size_t itemSize;
    uint32_t requested;
    size_t slotSize;
    uint32_t itemsPerChunk;
  };
  const size_t w = ChunkPool::kWord;
  const Case cases[] = {
      {10, 100, 2 * w + w, 100},           // rounded up to whole words, plus the owner word
      {0, 10, 2 * w, 10},                  // a free slot still needs its link
      {1000, 100, 1000 + w, 65000 / (1000 + w)},  // the payload stays within 65000 bytes
      {70000, 10, 70000 + w, 1},           // but always holds one item
      {16, 0, 16 + w, 1},
  };
  for (const auto& c : cases) {
    ChunkPool pool(c.itemSize, c.requested, false, kTag);
    EXPECT_EQ(pool.slotSize(), c.slotSize) << c.itemSize;
    EXPECT_EQ(pool.itemsPerChunk(), c.itemsPerChunk) << c.itemSize;
    EXPECT_EQ(pool.chunkCount(), 0u);
  }
}

TEST(ChunkPoolTest, ItemsAreDistinctAlignedAndWritable) {
  ChunkPool pool(24, 8, false, kTag);
  std::set<void*> seen;
  std::vector<void*> items;
  for (int i = 0; i < 20; i++) {
    void* item = pool.allocate();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(item) % alignof(void*), 0u);
    std::memset(item, 0xA5, 24);
    EXPECT_TRUE(seen.insert(item).second);
    items.push_back(item);
  }
  // At 8 items per chunk, 20 items need three chunks. Because empty chunks are not kept here,
  // freeing every item returns all three.
  EXPECT_EQ(pool.chunkCount(), 3u);
  for (void* item : items) pool.free(item);
  EXPECT_EQ(pool.chunkCount(), 0u);
}

// Four items fill chunk 0, so the fifth opens chunk 1. When chunk 1 is emptied and returned, the
// next new chunk is numbered 2 rather than reusing 1.
TEST(ChunkPoolTest, EmptyChunkGoesBackAndTheNextGetsANewNumber) {
  int64_t blocksBefore = systemBlocksInUse();
  ChunkPool pool(16, 4, false, kTag);
  void* first[4];
  for (auto& item : first) item = pool.allocate();
  void* fifth = pool.allocate();
  EXPECT_EQ(ChunkPool::chunkNumberOf(first[3]), 0);
  EXPECT_EQ(ChunkPool::chunkNumberOf(fifth), 1);
  EXPECT_EQ(systemBlocksInUse() - blocksBefore, 2);

  pool.free(fifth);
  EXPECT_EQ(pool.chunkCount(), 1u);
  EXPECT_EQ(systemBlocksInUse() - blocksBefore, 1);

  void* again = pool.allocate();
  EXPECT_EQ(ChunkPool::chunkNumberOf(again), 2);
  pool.free(again);
  for (void* item : first) pool.free(item);
  EXPECT_EQ(systemBlocksInUse(), blocksBefore);
}

// When the pool keeps empty chunks, the emptied chunk stays, and the next request gets back the
// very slot that was freed.
TEST(ChunkPoolTest, KeepEmptyPoolHoldsOnToItsChunks) {
  ChunkPool pool(16, 4, true, kTag);
  void* item = pool.allocate();
  pool.free(item);
  EXPECT_EQ(pool.chunkCount(), 1u);
  void* reused = pool.allocate();
  EXPECT_EQ(ChunkPool::chunkNumberOf(reused), 0);
  EXPECT_EQ(reused, item);
  pool.free(reused);
}

// A slot freed in the full chunk 0 is handed out before the spare slot in chunk 1.
TEST(ChunkPoolTest, FullChunkWithAFreedSlotServesTheNextRequest) {
  ChunkPool pool(16, 2, false, kTag);
  void* a = pool.allocate();
  void* b = pool.allocate();  // chunk 0 full
  void* c = pool.allocate();  // chunk 1
  pool.free(a);
  void* d = pool.allocate();
  EXPECT_EQ(d, a);
  EXPECT_EQ(ChunkPool::chunkNumberOf(d), 0);
  void* e = pool.allocate();
  EXPECT_EQ(ChunkPool::chunkNumberOf(e), 1);
  for (void* item : {b, c, d, e}) pool.free(item);
  EXPECT_EQ(pool.chunkCount(), 0u);
}

// While refuse is in scope no new chunk can be had, so the first request fails. The request at 284
// still succeeds because it needs no new chunk.
TEST(ChunkPoolTest, RefusedChunkYieldsNullAndThePoolStaysUsable) {
  ChunkPool pool(16, 4, false, kTag);
  {
    SystemHeapFailureScope refuse(0);
    EXPECT_EQ(pool.allocate(), nullptr);
  }
  EXPECT_EQ(pool.chunkCount(), 0u);
  void* item = pool.allocate();
  ASSERT_NE(item, nullptr);
  {
    SystemHeapFailureScope refuse(0);
    void* fromSameChunk = pool.allocate();  // needs no new chunk
    EXPECT_NE(fromSameChunk, nullptr);
    pool.free(fromSameChunk);
  }
  pool.free(item);
}

// 10 items at 3 per chunk need four chunks. releaseAll returns all four even though this pool
// keeps empty chunks, and the pool can still allocate afterwards.
TEST(ChunkPoolTest, ReleaseAllReturnsEveryChunk) {
  int64_t blocksBefore = systemBlocksInUse();
  ChunkPool pool(100, 3, true, kTag);
  for (int i = 0; i < 10; i++) pool.allocate();
  EXPECT_EQ(pool.chunkCount(), 4u);
  pool.releaseAll();
  EXPECT_EQ(pool.chunkCount(), 0u);
  EXPECT_EQ(systemBlocksInUse(), blocksBefore);
  EXPECT_NE(pool.allocate(), nullptr);
}

TEST(ChunkPoolTest, UninitialisedPoolGivesNothing) {
  ChunkPool pool;
  EXPECT_EQ(pool.allocate(), nullptr);
  pool.free(nullptr);
}

// Each thread allocates 2000 items, writing all 32 bytes of each, and frees everything it holds
// once it holds more than 40. At the end no chunk may remain.
TEST(LockedChunkPoolTest, ThreadsShareOnePool) {
  LockedChunkPool pool(32, 16, false, kTag);
  auto churn = [&pool]() {
    std::vector<void*> held;
    for (int round = 0; round < 2000; round++) {
      void* item = pool.allocate();
      ASSERT_NE(item, nullptr);
      std::memset(item, round & 0xFF, 32);
      held.push_back(item);
      if (held.size() > 40) {
        for (void* h : held) pool.free(h);
        held.clear();
      }
    }
    for (void* h : held) pool.free(h);
  };
  std::thread t1(churn), t2(churn);
  t1.join();
  t2.join();
  EXPECT_EQ(pool.chunkCount(), 0u);
}

}  // namespace
}  // namespace lumora
