/*
 * Implements the chained table: each bucket is a singly linked list with new entries pushed at its
 * head, entries come from the owner's pool, and bucket arrays come from the general allocator.
 * Every path that drops a key and value, replacement included, passes them to the ops' release
 * hook. destroy() clears, then frees the buckets, after which inserts are refused.
 */
#include "base/keyed_hash_table.h"

#include <cstring>

#include "base/general_allocator.h"

namespace lumora {
namespace {

HashWord wordHash(HashWord key) { return key; }
bool wordEqual(HashWord a, HashWord b) { return a == b; }
void releaseNothing(HashWord, HashWord) {}

HashEntry** makeBuckets(uint32_t count) {
  // A zero count yields no buckets, and the size check keeps count times the pointer size from
  // overflowing.
  if (count == 0 || count > SIZE_MAX / sizeof(HashEntry*)) return nullptr;
  size_t bytes = size_t(count) * sizeof(HashEntry*);
  auto* buckets = static_cast<HashEntry**>(allocate(bytes));
  if (buckets) std::memset(buckets, 0, bytes);
  return buckets;
}

}  // namespace

const KeyedHashOps kWordKeyOps = {wordHash, wordEqual, releaseNothing};

KeyedHashTable::KeyedHashTable(HashEntryPool* owner, uint32_t initialBuckets, const KeyedHashOps* ops)
    : ops_(ops), owner_(owner) {
  buckets_ = makeBuckets(initialBuckets);
  if (buckets_) bucketCount_ = initialBuckets;
}

HashEntry** KeyedHashTable::bucketOf(HashWord key) const {
  return &buckets_[ops_->hash(key) % bucketCount_];
}

bool KeyedHashTable::insert(HashWord key, HashWord value) {
  if (bucketCount_ == 0 || !owner_) return false;
  HashEntry** bucket = bucketOf(key);
  HashEntry* entry = *bucket;
  while (entry && !ops_->equal(entry->key, key)) entry = entry->next;
  if (entry) {
    // Replacement keeps the entry in its chain and leaves the count alone; the old pair goes to
    // the release hook.
    HashWord oldKey = entry->key, oldValue = entry->value;
    entry->key = key;
    entry->value = value;
    ops_->release(oldKey, oldValue);
  } else {
    entry = owner_->allocate();
    if (!entry) return false;
    *entry = {*bucket, key, value};
    *bucket = entry;
    count_++;
  }
  // With 8 buckets the fourth distinct key brings the count to 4 >= 8 / 2 and the table doubles to
  // 16; a grow that fails leaves the table working and is tried again on the next insert.
  if (count_ >= bucketCount_ / 2) grow();
  return true;
}

bool KeyedHashTable::lookup(HashWord key, HashWord* value) const {
  if (bucketCount_ == 0) return false;
  for (HashEntry* entry = *bucketOf(key); entry; entry = entry->next) {
    if (ops_->equal(entry->key, key)) {
      if (value) *value = entry->value;
      return true;
    }
  }
  return false;
}

bool KeyedHashTable::remove(HashWord key) {
  if (bucketCount_ == 0) return false;
  // Walks by the address of each link, so the matching entry is unlinked without tracking its
  // predecessor.
  for (HashEntry** link = bucketOf(key); *link; link = &(*link)->next) {
    HashEntry* entry = *link;
    if (!ops_->equal(entry->key, key)) continue;
    *link = entry->next;
    count_--;
    ops_->release(entry->key, entry->value);
    owner_->free(entry);
    return true;
  }
  return false;
}

void KeyedHashTable::forEach(Visitor visitor, void* context) const {
  for (uint32_t i = 0; i < bucketCount_; i++) {
    for (HashEntry* entry = buckets_[i]; entry; entry = entry->next) visitor(entry->key, entry->value, context);
  }
}

void KeyedHashTable::clear() {
  // An empty table is common (activation objects of most calls): skip the
  // walk over its buckets.
  if (count_ == 0) return;
  for (uint32_t i = 0; i < bucketCount_; i++) {
    // Each bucket is emptied before its chain is released, so the table never points at a freed
    // entry.
    HashEntry* entry = buckets_[i];
    buckets_[i] = nullptr;
    while (entry) {
      HashEntry* next = entry->next;
      ops_->release(entry->key, entry->value);
      owner_->free(entry);
      entry = next;
    }
  }
  count_ = 0;
}

void KeyedHashTable::destroy() {
  clear();
  release(buckets_);
  buckets_ = nullptr;
  bucketCount_ = 0;
}

void KeyedHashTable::grow() {
  if (bucketCount_ > UINT32_MAX / 2) return;
  uint32_t newCount = bucketCount_ * 2;
  HashEntry** newBuckets = makeBuckets(newCount);
  if (!newBuckets) return;
  for (uint32_t i = 0; i < bucketCount_; i++) {
    HashEntry* entry = buckets_[i];
    while (entry) {
      HashEntry* next = entry->next;
      // Entries are rehashed against the new count and pushed at the head, so their order within a
      // chain can reverse.
      HashEntry** bucket = &newBuckets[ops_->hash(entry->key) % newCount];
      entry->next = *bucket;
      *bucket = entry;
      entry = next;
    }
  }
  release(buckets_);
  buckets_ = newBuckets;
  bucketCount_ = newCount;
}

}  // namespace lumora
