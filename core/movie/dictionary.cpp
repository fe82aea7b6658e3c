/*
 * Keeps a movie's character records in pool memory, chained into buckets by the low seven bits of
 * the id. Removed records move to a retired chain, and only clear(), also run by the destructor,
 * gives listed and retired records back to the pool.
 */
#include "core/movie/dictionary.h"

#include <new>

namespace lumora {

namespace {
// Import proxies can only chain through movies that finished loading, but a
// corrupt or hostile chain must not loop for ever.
constexpr int kMaxProxyHops = 64;
constexpr uint32_t kRecordsPerChunk = 64;
constexpr uint32_t kPoolTag = 0x43484152;  // "CHAR"
}  // namespace

Dictionary::Dictionary() : pool_(sizeof(Character), kRecordsPerChunk, false, kPoolTag) {}

Dictionary::~Dictionary() { clear(); }

Character* Dictionary::allocateUnlisted(Movie* movie, uint16_t id) {
  void* slot = pool_.allocate();
  if (!slot) return nullptr;
  Character* c = new (slot) Character();
  c->movie = movie;
  c->id = id;
  return c;
}

void Dictionary::release(Character* c) {
  if (!c) return;
  c->~Character();
  pool_.free(c);
}

Character* Dictionary::create(Movie* movie, uint16_t id) {
  if (findOwn(id)) return nullptr;
  Character* c = allocateUnlisted(movie, id);
  if (!c) return nullptr;
  // The bucket comes from the low seven bits: id 300 goes to bucket 44, which it shares with ids
  // 44 and 172.
  Character*& head = buckets_[id & 0x7F];
  c->next = head;
  head = c;
  ++count_;
  return c;
}

Character* Dictionary::findOwn(uint16_t id) const {
  for (Character* c = buckets_[id & 0x7F]; c; c = c->next)
    if (c->id == id) return c;
  return nullptr;
}

Character* Dictionary::find(uint16_t id) const {
  Character* c = findOwn(id);
  for (int hops = 0; c && c->kind == CharacterKind::ImportProxy; ++hops) {
    // A proxy whose importTarget is null also ends the loop, so the result is null.
    if (hops == kMaxProxyHops) return nullptr;
    c = c->importTarget;
  }
  return c;
}

void Dictionary::remove(uint16_t id) {
  Character** link = &buckets_[id & 0x7F];
  while (*link) {
    Character* c = *link;
    if (c->id == id) {
      *link = c->next;
      c->next = retired_;
      retired_ = c;
      --count_;
    } else {
      link = &c->next;
    }
  }
}

void Dictionary::clear() {
  for (Character*& head : buckets_) {
    while (head) {
      Character* c = head;
      head = c->next;
      release(c);
    }
  }
  while (retired_) {
    Character* c = retired_;
    retired_ = c->next;
    release(c);
  }
  count_ = 0;
}

}  // namespace lumora
