/*
 * Counts the malloc blocks that are live and keeps a shared budget of requests that may still
 * succeed, where -1 means unlimited. A spent budget makes systemAllocate return null before malloc
 * is called. The scope swaps budgets in and out.
 */
#include "base/system_heap.h"

#include <atomic>
#include <cstdlib>

namespace lumora {
namespace {

constexpr int64_t kUnlimited = -1;

std::atomic<int64_t> gBudget{kUnlimited};
std::atomic<int64_t> gBlocksInUse{0};

// Takes one unit of the test budget; false when it is spent.
bool takeFromBudget() {
  // On failure compare_exchange_weak reloads left, so concurrent callers never share the last
  // unit.
  int64_t left = gBudget.load(std::memory_order_relaxed);
  while (left != kUnlimited) {
    if (left == 0) return false;
    if (gBudget.compare_exchange_weak(left, left - 1, std::memory_order_relaxed)) return true;
  }
  return true;
}

}  // namespace

void* systemAllocate(size_t bytes) {
  if (!takeFromBudget()) return nullptr;
  // A zero-byte request asks for one byte and is counted like any other block.
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  if (block) gBlocksInUse.fetch_add(1, std::memory_order_relaxed);
  return block;
}

void systemRelease(void* block) {
  if (!block) return;
  gBlocksInUse.fetch_sub(1, std::memory_order_relaxed);
  std::free(block);
}

int64_t systemBlocksInUse() { return gBlocksInUse.load(std::memory_order_relaxed); }

SystemHeapFailureScope::SystemHeapFailureScope(int64_t allowed)
    : saved_(gBudget.exchange(allowed < 0 ? 0 : allowed)) {}

SystemHeapFailureScope::~SystemHeapFailureScope() { gBudget.store(saved_); }

}  // namespace lumora
