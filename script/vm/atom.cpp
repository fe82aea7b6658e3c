/*
 * Interns names into one process-wide hash table, so each distinct byte string has one Atom while
 * it is referenced. Atom::intern and fromInteger go through AtomTable::intern. It hashes the name
 * with atomHash and reuses a matching atom, or it creates a new atom, chains it into its bucket
 * and records integer names in a cache keyed by value. Atoms count their own references, and
 * release unlinks an atom from the table and the cache before deleting it. folded() interns the
 * lower-case name on first use and keeps a reference to it.
 */
#include "script/vm/atom.h"

#include <array>
#include <unordered_map>
#include <vector>

#include "base/ascii_text.h"

namespace lumora {
namespace {

// A fixed permutation of 0..255 (Fisher-Yates with a fixed linear
// congruential sequence); any permutation gives the same name semantics.
constexpr std::array<uint8_t, 256> makePermutation() {
  std::array<uint8_t, 256> t{};
  for (int i = 0; i < 256; ++i) t[i] = static_cast<uint8_t>(i);
  uint32_t seed = 0x2545F491u;
  for (int i = 255; i > 0; --i) {
    seed = seed * 1664525u + 1013904223u;
    int j = static_cast<int>((seed >> 8) % static_cast<uint32_t>(i + 1));
    uint8_t tmp = t[i];
    t[i] = t[j];
    t[j] = tmp;
  }
  return t;
}

constexpr std::array<uint8_t, 256> kPearson = makePermutation();

}  // namespace

// Runs two Pearson passes over the bytes. The second starts from the permuted value of the first
// byte plus one, so the result lies in 0..65535. The empty name hashes to 0.
uint32_t atomHash(std::string_view name) {
  if (name.empty()) return 0;
  uint8_t h1 = kPearson[static_cast<uint8_t>(name[0])];
  uint8_t h2 = kPearson[static_cast<uint8_t>(name[0] + 1)];
  for (size_t i = 1; i < name.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(name[i]);
    h1 = kPearson[h1 ^ c];
    h2 = kPearson[h2 ^ c];
  }
  return static_cast<uint32_t>(h1) * 256 + h2;
}

bool parseIndexName(std::string_view name, int32_t& value) {
  size_t i = 0;
  bool negative = false;
  if (!name.empty() && name[0] == '-') {
    negative = true;
    i = 1;
  }
  // At most ten digits keep v well inside int64 before the range check; an empty name or a bare
  // "-" fails here.
  if (i >= name.size() || name.size() - i > 10) return false;
  // Rejects leading zeros and "-0" but accepts "0" itself.
  if (name[i] == '0' && (negative || name.size() - i > 1)) return false;
  int64_t v = 0;
  for (; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    v = v * 10 + (name[i] - '0');
  }
  if (negative) v = -v;
  // "2147483648" passes the digit count but fails here, while "-2147483648" is accepted.
  if (v < INT32_MIN || v > INT32_MAX) return false;
  value = static_cast<int32_t>(v);
  return true;
}

// The process's one atom table: chained buckets indexed by the Pearson hash
// modulo the bucket count, doubled when the table is fuller than one atom
// per bucket. Index atoms are also reachable by value; that cache holds no
// reference, an atom leaves it when freed.
class AtomTable {
 public:
  static AtomTable& instance() {
    static AtomTable* table = new AtomTable;  // outlives every static atom
    return *table;
  }

  Atom* find(std::string_view name, uint32_t hash) {
    for (Atom* a = buckets_[hash % buckets_.size()]; a; a = a->nextInBucket_)
      if (a->bucketHash_ == hash && a->name_ == name) return a;
    return nullptr;
  }

  Atom* intern(std::string_view name) {
    uint32_t hash = atomHash(name);
    if (Atom* a = find(name, hash)) return a;
    Atom* a = new Atom(name);
    a->bucketHash_ = hash;
    // The table grows before linking, so the bucket is chosen with the final size: the 257th atom
    // doubles 256 buckets to 512.
    if (++count_ > buckets_.size()) grow();
    Atom*& head = buckets_[hash % buckets_.size()];
    a->nextInBucket_ = head;
    head = a;
    // Canonical integer text is unique per value, so each value maps to at most one atom.
    if (a->isIndex_) integers_[a->index_] = a;
    return a;
  }

  Atom* findInteger(int32_t value) {
    auto it = integers_.find(value);
    return it == integers_.end() ? nullptr : it->second;
  }

  void remove(Atom* atom) {
    Atom** link = &buckets_[atom->bucketHash_ % buckets_.size()];
    while (*link && *link != atom) link = &(*link)->nextInBucket_;
    if (*link) *link = atom->nextInBucket_;
    if (atom->isIndex_) integers_.erase(atom->index_);
    --count_;
  }

  size_t count() const { return count_; }

 private:
  AtomTable() : buckets_(256, nullptr) {}

  void grow() {
    std::vector<Atom*> bigger(buckets_.size() * 2, nullptr);
    for (Atom* head : buckets_) {
      while (head) {
        Atom* next = head->nextInBucket_;
        Atom*& slot = bigger[head->bucketHash_ % bigger.size()];
        head->nextInBucket_ = slot;
        slot = head;
        head = next;
      }
    }
    buckets_.swap(bigger);
  }

  std::vector<Atom*> buckets_;
  size_t count_ = 0;
  std::unordered_map<int32_t, Atom*> integers_;
};

Atom::Atom(std::string_view name) : name_(name) {
  isIndex_ = parseIndexName(name_, index_);
}

Atom::~Atom() {
  if (folded_ && folded_ != this) folded_->release();
}

void Atom::release() {
  // At zero the atom leaves the table before deletion, so find never returns a freed atom. Its
  // destructor may then release the folded atom in turn.
  if (--refs_ == 0) {
    AtomTable::instance().remove(this);
    delete this;
  }
}

Atom* Atom::folded() {
  if (!foldedKnown_) {
    foldedKnown_ = true;
    const std::string lower = asciiLowered(name_);
    if (lower != name_) {
      folded_ = AtomTable::instance().intern(lower);
      // Keeps the folded atom alive as long as this one; ~Atom gives the reference back.
      folded_->retain();
    } else {
      // An already folded name points to itself without a reference; a self-reference would keep
      // its count from ever reaching zero.
      folded_ = this;
    }
  }
  return folded_;
}

AtomRef Atom::intern(std::string_view name) { return AtomRef(AtomTable::instance().intern(name)); }

AtomRef Atom::fromInteger(int32_t value) {
  // A cache hit skips formatting and hashing. Otherwise std::to_string gives the canonical text,
  // so intern puts the new atom in the cache.
  if (Atom* a = AtomTable::instance().findInteger(value)) return AtomRef(a);
  return intern(std::to_string(value));
}

size_t liveAtomCount() { return AtomTable::instance().count(); }

}  // namespace lumora
