// The general allocator against the system heap, on the patterns the player
// makes: one block made and freed at once, and a batch of blocks held for a
// while then freed in another order.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "base/general_allocator.h"

namespace {

using lumora::GeneralAllocator;

void BM_GeneralAllocatorOne(benchmark::State& state) {
  GeneralAllocator& allocator = GeneralAllocator::instance();
  size_t bytes = size_t(state.range(0));
  void* resident = allocator.allocate(bytes);  // keeps the class's chunk alive
  for (auto _ : state) {
    void* block = allocator.allocate(bytes);
    benchmark::DoNotOptimize(block);
    allocator.release(block);
  }
  allocator.release(resident);
  state.SetItemsProcessed(state.iterations());
}

void BM_MallocOne(benchmark::State& state) {
  size_t bytes = size_t(state.range(0));
  for (auto _ : state) {
    void* block = std::malloc(bytes);
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
  state.SetItemsProcessed(state.iterations());
}

constexpr int kBatch = 4096;

size_t batchSize(int i) { return size_t(8 + (i * 37) % 500); }

// A batch of blocks of sizes spread over the six smaller classes, freed odd
// ones first. With `resident` set, a population of blocks of the same sizes
// stays allocated throughout, spread over the chunks as the player's
// long-lived objects are, so no chunk runs empty; without it every chunk
// empties at the end of each round and goes back to the system heap, which
// the next round pays for in fresh pages.
template <typename Allocate, typename Release>
void runBatch(benchmark::State& state, Allocate allocate, Release release) {
  bool resident = state.range(0) != 0;
  std::vector<void*> population, blocks(kBatch);
  if (resident) {
    // Every other block of a double batch stays, leaving room in each chunk.
    for (int i = 0; i < 2 * kBatch; i++) population.push_back(allocate(batchSize(i / 2)));
    for (int i = 0; i < 2 * kBatch; i += 2) release(population[i]);
    for (int i = 0; i < kBatch; i++) population[i] = population[2 * i + 1];
    population.resize(kBatch);
  }
  for (auto _ : state) {
    for (int i = 0; i < kBatch; i++) blocks[i] = allocate(batchSize(i));
    for (int i = 1; i < kBatch; i += 2) release(blocks[i]);
    for (int i = 0; i < kBatch; i += 2) release(blocks[i]);
  }
  for (void* p : population) release(p);
  state.SetItemsProcessed(state.iterations() * kBatch);
}

void BM_GeneralAllocatorBatch(benchmark::State& state) {
  GeneralAllocator& allocator = GeneralAllocator::instance();
  runBatch(state, [&](size_t n) { return allocator.allocate(n); }, [&](void* p) { allocator.release(p); });
}

void BM_MallocBatch(benchmark::State& state) {
  runBatch(state, [](size_t n) { return std::malloc(n); }, [](void* p) { std::free(p); });
}

BENCHMARK(BM_GeneralAllocatorOne)->Arg(16)->Arg(200)->Arg(1024);
BENCHMARK(BM_MallocOne)->Arg(16)->Arg(200)->Arg(1024);
BENCHMARK(BM_GeneralAllocatorBatch)->ArgName("resident")->Arg(1)->Arg(0);
BENCHMARK(BM_MallocBatch)->ArgName("resident")->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
