/*
 * Hands out fixed-size items from chunks taken from the system heap. allocate uses the head of the
 * free-chunks list: it prefers a slot that chunk got back and otherwise carves the next untouched
 * slot, writing that slot's owner word only at that point. free reads the owner word just before
 * the item, pushes the slot onto its chunk's list, and moves the chunk on or off the free-chunks
 * list. When keep-empty is off, it returns an emptied chunk to the system instead. init must set a
 * slot size before allocate can succeed.
 */
#include "base/chunk_pool.h"

#include <algorithm>
#include <cassert>

#include "base/system_heap.h"

namespace lumora {

// Sits at the start of each chunk's memory. prev/next link every chunk; nextFree/prevFree link
// only chunks with a free slot, so allocate never scans full chunks.
struct ChunkPool::PoolChunk {
  uint32_t tag;
  ChunkPool* pool;
  PoolChunk* prev;
  PoolChunk* next;
  Slot* freeSlots;
  char* untouched;  // the first slot never handed out
  char* end;
  uint16_t used;
  uint16_t number;
  PoolChunk* nextFree;
  PoolChunk* prevFree;
};

// The owner word, then the item; while free, the item's first word links on.
struct ChunkPool::Slot {
  PoolChunk* owner;
  Slot* nextFree;
};

namespace {

constexpr size_t roundUp(size_t n, size_t unit) { return (n + unit - 1) / unit * unit; }

}  // namespace

bool ChunkPool::hasFreeSlot(const PoolChunk* chunk) { return chunk->freeSlots || chunk->untouched < chunk->end; }

namespace {

}  // namespace

ChunkPool::ChunkPool(size_t itemSize, uint32_t itemsPerChunk, bool keepEmpty, uint32_t tag) {
  init(itemSize, itemsPerChunk, keepEmpty, tag);
}

ChunkPool::~ChunkPool() { releaseAll(); }

void ChunkPool::init(size_t itemSize, uint32_t itemsPerChunk, bool keepEmpty, uint32_t tag) {
  releaseAll();
  // A free slot needs room for its link whatever the item size.
  slotSize_ = roundUp(std::max(itemSize, kWord), kWord) + kWord;
  size_t fitting = kMaxChunkPayload / slotSize_;
  // Capped so the payload stays within kMaxChunkPayload (65000 / 24 = 2708 slots of 24 bytes), but
  // never below one, so an item larger than the cap gets a chunk of its own.
  itemsPerChunk_ = uint32_t(std::max<size_t>(1, std::min<size_t>(itemsPerChunk, fitting)));
  keepEmpty_ = keepEmpty;
  tag_ = tag;
}

void* ChunkPool::allocate() {
  if (slotSize_ == 0) return nullptr;
  if (!freeChunks_ && !makeChunk()) return nullptr;
  PoolChunk* chunk = freeChunks_;
  Slot* slot = chunk->freeSlots;
  if (slot) {
    chunk->freeSlots = slot->nextFree;
  } else {
    // A slot never used before: its owner word is written now and kept from then on, because free
    // links through the word after it.
    slot = reinterpret_cast<Slot*>(chunk->untouched);
    slot->owner = chunk;
    chunk->untouched += slotSize_;
  }
  chunk->used++;
  // A chunk that just gave out its last slot leaves the free-chunks list, so the next allocate
  // finds or makes another chunk.
  if (!hasFreeSlot(chunk)) unlinkFreeChunk(chunk);
  return reinterpret_cast<char*>(slot) + kWord;
}

void ChunkPool::free(void* item) {
  if (!item) return;
  Slot* slot = reinterpret_cast<Slot*>(static_cast<char*>(item) - kWord);
  PoolChunk* chunk = slot->owner;
  assert(chunk->pool == this && chunk->tag == tag_);
  // Taken before the slot is pushed, because a full chunk is off the free-chunks list. It must be
  // pushed back on, or, if this was its only used slot, must not be unlinked.
  bool wasFull = !hasFreeSlot(chunk);
  slot->nextFree = chunk->freeSlots;
  chunk->freeSlots = slot;
  chunk->used--;
  if (chunk->used == 0 && !keepEmpty_) {
    // Only a chunk that already had a free slot is on the free-chunks list. With one slot per
    // chunk, wasFull holds and there is nothing to unlink.
    if (!wasFull) unlinkFreeChunk(chunk);
    returnChunk(chunk);
    return;
  }
  if (wasFull) pushFreeChunk(chunk);
}

void ChunkPool::releaseAll() {
  PoolChunk* chunk = firstChunk_;
  while (chunk) {
    PoolChunk* next = chunk->next;
    systemRelease(chunk);
    chunk = next;
  }
  firstChunk_ = lastChunk_ = freeChunks_ = nullptr;
  chunkCount_ = 0;
}

uint16_t ChunkPool::chunkNumberOf(const void* item) {
  const Slot* slot = reinterpret_cast<const Slot*>(static_cast<const char*>(item) - kWord);
  return slot->owner->number;
}

ChunkPool::PoolChunk* ChunkPool::makeChunk() {
  const size_t headerSize = roundUp(sizeof(PoolChunk), kWord);
  void* memory = systemAllocate(headerSize + size_t(itemsPerChunk_) * slotSize_);
  if (!memory) return nullptr;
  PoolChunk* chunk = static_cast<PoolChunk*>(memory);
  chunk->tag = tag_;
  chunk->pool = this;
  chunk->used = 0;
  chunk->number = chunkCounter_++;

  chunk->next = nullptr;
  chunk->prev = lastChunk_;
  if (lastChunk_) lastChunk_->next = chunk;
  else firstChunk_ = chunk;
  lastChunk_ = chunk;
  chunkCount_++;

  chunk->freeSlots = nullptr;
  chunk->untouched = static_cast<char*>(memory) + headerSize;
  chunk->end = chunk->untouched + size_t(itemsPerChunk_) * slotSize_;
  pushFreeChunk(chunk);
  return chunk;
}

void ChunkPool::returnChunk(PoolChunk* chunk) {
  if (chunk->prev) chunk->prev->next = chunk->next;
  else firstChunk_ = chunk->next;
  if (chunk->next) chunk->next->prev = chunk->prev;
  else lastChunk_ = chunk->prev;
  chunkCount_--;
  systemRelease(chunk);
}

void ChunkPool::pushFreeChunk(PoolChunk* chunk) {
  chunk->prevFree = nullptr;
  chunk->nextFree = freeChunks_;
  if (freeChunks_) freeChunks_->prevFree = chunk;
  freeChunks_ = chunk;
}

void ChunkPool::unlinkFreeChunk(PoolChunk* chunk) {
  if (chunk->prevFree) chunk->prevFree->nextFree = chunk->nextFree;
  else freeChunks_ = chunk->nextFree;
  if (chunk->nextFree) chunk->nextFree->prevFree = chunk->prevFree;
  chunk->nextFree = chunk->prevFree = nullptr;
}

}  // namespace lumora
