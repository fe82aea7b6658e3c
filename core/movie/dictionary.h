#pragma once
// The character dictionary of one movie: 128 buckets chosen by id & 0x7F,
// each a singly linked chain with the newest record at its head. An id is
// defined at most once through create(), so the first definition wins; a
// replayed definition (a backward goto reads the tags again) is refused.
#include <cstdint>

#include "core/movie/character.h"
#include "base/chunk_pool.h"

namespace lumora {

class Dictionary {
 public:
  static constexpr int kBuckets = 128;

  Dictionary();
  ~Dictionary();
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;

  // A zeroed record for `id` pushed at the head of its bucket, or null when
  // the id already exists here or memory is short.
  Character* create(Movie* movie, uint16_t id);
  // The record with the id, following import proxies to the character they
  // stand for; null when absent.
  Character* find(uint16_t id) const;
  // The record with the id as stored, without following proxies.
  Character* findOwn(uint16_t id) const;
  // Unlinks every record with the id, so the id can be defined anew. The
  // records stay allocated until clear(): instances placed from them still
  // point at them, and characters live as long as their movie.
  void remove(uint16_t id);
  void clear();

  int count() const { return count_; }
  // A zeroed record from this dictionary's pool that is not entered in it
  // (the placeholder sprite of a load into a clip); give it back with release().
  Character* allocateUnlisted(Movie* movie, uint16_t id);
  void release(Character* c);

  // Calls fn(Character&) for every record, bucket by bucket.
  template <typename Fn>
  void forEach(Fn&& fn) const {
    for (Character* head : buckets_)
      for (Character* c = head; c; c = c->next) fn(*c);
  }

 private:
  ChunkPool pool_;
  Character* buckets_[kBuckets] = {};
  Character* retired_ = nullptr;  // removed records, chained through next
  int count_ = 0;
};

}  // namespace lumora
