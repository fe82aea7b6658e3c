/*
 * Tests for GeneralAllocator. It sorts requests into seven size classes, from 16 up to 1024 bytes,
 * each served from its own chunks, and gives anything larger its own system heap block. The tests
 * also cover the process-wide allocate and release functions.
 */
#include "base/general_allocator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/system_heap.h"

namespace lumora {
namespace {

// Class k holds up to 16 << k bytes, so 100 falls in the 128-byte class 3. Anything over 1024
// gives -1, meaning no class.
TEST(GeneralAllocatorTest, PicksTheSmallestClassThatFits) {
  const struct {
    size_t bytes;
    int sizeClass;
  } cases[] = {{0, 0}, {1, 0}, {16, 0}, {17, 1}, {32, 1}, {33, 2}, {100, 3},
               {256, 4}, {257, 5}, {512, 5}, {1000, 6}, {1024, 6}, {1025, -1}, {1 << 20, -1}};
  for (const auto& c : cases) EXPECT_EQ(GeneralAllocator::sizeClass(c.bytes), c.sizeClass) << c.bytes;
}

// A zero-byte request still takes a class-0 slot. blockSize reports the size that was asked for, 0
// or 1025. The 1025-byte block costs exactly one system block and opens no chunk.
TEST(GeneralAllocatorTest, ServesBoundarySizesFromTheRightPlace) {
  GeneralAllocator allocator;
  void* zero = allocator.allocate(0);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(GeneralAllocator::blockSize(zero), 0u);
  EXPECT_EQ(allocator.chunkCount(0), 1u);

  void* largestClass = allocator.allocate(1024);
  ASSERT_NE(largestClass, nullptr);
  EXPECT_EQ(allocator.chunkCount(6), 1u);
  std::memset(largestClass, 1, 1024);

  int64_t blocksBefore = systemBlocksInUse();
  void* large = allocator.allocate(1025);
  ASSERT_NE(large, nullptr);
  EXPECT_EQ(systemBlocksInUse() - blocksBefore, 1);
  EXPECT_EQ(GeneralAllocator::blockSize(large), 1025u);
  std::memset(large, 2, 1025);
  for (int k = 0; k < GeneralAllocator::kClassCount; k++) EXPECT_LE(allocator.chunkCount(k), 1u);

  allocator.release(large);
  EXPECT_EQ(systemBlocksInUse(), blocksBefore);
  allocator.release(largestClass);
  allocator.release(zero);
  EXPECT_EQ(allocator.chunkCount(0), 0u);
  EXPECT_EQ(allocator.chunkCount(6), 0u);
}

TEST(GeneralAllocatorTest, ChunksHoldTheirClassesItemCounts) {
  const size_t itemsPerChunk[GeneralAllocator::kClassCount] = {1200, 800, 400, 200, 100, 50, 25};
  GeneralAllocator allocator;
  // Filling class k with its item count keeps it at one chunk. One more request opens a second,
  // and releasing them all leaves none.
  for (int k = 0; k < GeneralAllocator::kClassCount; k++) {
    size_t bytes = size_t(16) << k;
    std::vector<void*> blocks;
    for (size_t i = 0; i < itemsPerChunk[k]; i++) blocks.push_back(allocator.allocate(bytes));
    EXPECT_EQ(allocator.chunkCount(k), 1u) << bytes;
    blocks.push_back(allocator.allocate(bytes));
    EXPECT_EQ(allocator.chunkCount(k), 2u) << bytes;
    for (void* block : blocks) allocator.release(block);
    EXPECT_EQ(allocator.chunkCount(k), 0u) << bytes;
  }
}

TEST(GeneralAllocatorTest, BlocksAreAlignedForPointersAndDoubles) {
  GeneralAllocator allocator;
  for (size_t bytes : {0, 3, 16, 17, 200, 1024, 5000}) {
    void* block = allocator.allocate(bytes);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(double), 0u) << bytes;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(void*), 0u) << bytes;
    allocator.release(block);
  }
}

// The 40-byte block sits in class 2 (33..64 bytes), so the 64-byte request fits an existing chunk,
// while class 0 and the 5000-byte request both need new system memory. Requests near SIZE_MAX give
// null.
TEST(GeneralAllocatorTest, FailureYieldsNull) {
  GeneralAllocator allocator;
  void* held = allocator.allocate(40);
  {
    SystemHeapFailureScope refuse(0);
    EXPECT_EQ(allocator.allocate(16), nullptr);   // class 0 has no chunk yet
    EXPECT_EQ(allocator.allocate(5000), nullptr);
    void* sameClass = allocator.allocate(64);      // class 2 still has room
    EXPECT_NE(sameClass, nullptr);
    allocator.release(sameClass);
  }
  EXPECT_EQ(allocator.allocate(SIZE_MAX), nullptr);
  EXPECT_EQ(allocator.allocate(SIZE_MAX - 4), nullptr);
  allocator.release(held);
}

TEST(GeneralAllocatorTest, ReleasingNullDoesNothing) {
  GeneralAllocator allocator;
  allocator.release(nullptr);
  release(nullptr);
}

TEST(GeneralAllocatorTest, ProcessAllocatorServesTheWholePlayer) {
  void* small = allocate(48);
  void* large = allocate(4096);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(large, nullptr);
  // instance() returns the same object on every call.
  EXPECT_EQ(&GeneralAllocator::instance(), &GeneralAllocator::instance());
  release(small);
  release(large);
}

}  // namespace
}  // namespace lumora
