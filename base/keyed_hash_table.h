#pragma once
// A chained hash table keyed by one word, the player's common associative
// container. How keys hash, compare and are released is an operations table,
// so tables keyed by strings (or anything else) reuse the same chains.
//
// Invariants: every entry sits in bucket hash(key) % bucketCount, at most one
// entry per equal key; the table doubles its buckets as soon as the entries
// reach half the bucket count. A table without buckets (its array could not
// be had, or it was made with none) refuses every insert and finds nothing.
//
// Entries come from a HashEntryPool belonging to the table's owner, so many
// small tables share chunks; the bucket arrays come from the general
// allocator. The owner's pool must outlive its tables.
#include <cstddef>
#include <cstdint>

#include "base/chunk_pool.h"

namespace lumora {

using HashWord = uintptr_t;

struct KeyedHashOps {
  HashWord (*hash)(HashWord key);
  bool (*equal)(HashWord a, HashWord b);
  // Called when an entry's key and value leave the table.
  void (*release)(HashWord key, HashWord value);
};

// The key is its own hash, keys are equal when identical, nothing to release.
extern const KeyedHashOps kWordKeyOps;

struct HashEntry {
  HashEntry* next;
  HashWord key;
  HashWord value;
};

// The entry pool of one owner (the player, once there is one).
class HashEntryPool {
 public:
  static constexpr uint32_t kDefaultEntriesPerChunk = 256;
  static constexpr uint32_t kTag = 0x68617368;  // "hash"

  explicit HashEntryPool(uint32_t entriesPerChunk = kDefaultEntriesPerChunk)
      : pool_(sizeof(HashEntry), entriesPerChunk, false, kTag) {}

  HashEntry* allocate() { return static_cast<HashEntry*>(pool_.allocate()); }
  void free(HashEntry* entry) { pool_.free(entry); }
  size_t chunkCount() const { return pool_.chunkCount(); }

 private:
  ChunkPool pool_;
};

class KeyedHashTable {
 public:
  using Visitor = void (*)(HashWord key, HashWord value, void* context);

  KeyedHashTable(HashEntryPool* owner, uint32_t initialBuckets, const KeyedHashOps* ops = &kWordKeyOps);
  ~KeyedHashTable() { destroy(); }
  KeyedHashTable(const KeyedHashTable&) = delete;
  KeyedHashTable& operator=(const KeyedHashTable&) = delete;

  // Replaces the value of an equal key (releasing the old key and value) or
  // adds an entry. False when there are no buckets or no entry could be had.
  bool insert(HashWord key, HashWord value);
  bool lookup(HashWord key, HashWord* value) const;
  bool remove(HashWord key);
  // The visitor must not change the table.
  void forEach(Visitor visitor, void* context) const;
  // Releases every entry; the buckets stay.
  void clear();
  // Releases every entry and the buckets; the table then has none.
  void destroy();

  uint32_t count() const { return count_; }
  uint32_t bucketCount() const { return bucketCount_; }

 private:
  HashEntry** bucketOf(HashWord key) const;
  void grow();

  const KeyedHashOps* ops_;
  HashEntry** buckets_ = nullptr;
  uint32_t count_ = 0;
  uint32_t bucketCount_ = 0;
  HashEntryPool* owner_;
};

}  // namespace lumora
