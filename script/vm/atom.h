#pragma once
// Interned property names. Every name the script engine looks up is an Atom,
// so comparing names is comparing pointers: byte-for-byte in version-7 code,
// and through the case-folded atom (A-Z folded to a-z) before version 7.
//
// Invariants: one Atom per distinct byte string while it is referenced; an
// atom's folded link holds a reference to the folded atom unless the name is
// already folded (then folded() is the atom itself, with no self-reference).
// Names that are canonical decimal integers ("0", "17", "-3"; never "-0",
// "007" or "+3") carry their value and are found through the integer cache.
#include <cstdint>
#include <string>
#include <string_view>

#include "script/vm/ref_ptr.h"

namespace lumora {

class Atom;
using AtomRef = RefPtr<Atom>;

class Atom {
 public:
  static AtomRef intern(std::string_view name);
  static AtomRef fromInteger(int32_t value);

  std::string_view name() const { return name_; }
  bool isIndex() const { return isIndex_; }
  int32_t indexValue() const { return index_; }

  // The atom of the same name with ASCII letters folded to lower case.
  Atom* folded();

  void retain() { ++refs_; }
  void release();
  uint32_t refCount() const { return refs_; }

  Atom(const Atom&) = delete;
  Atom& operator=(const Atom&) = delete;

 private:
  friend class AtomTable;
  explicit Atom(std::string_view name);
  ~Atom();

  std::string name_;
  uint32_t refs_ = 0;
  bool isIndex_ = false;
  bool foldedKnown_ = false;
  int32_t index_ = 0;
  Atom* folded_ = nullptr;  // owned reference unless it is this atom
  Atom* nextInBucket_ = nullptr;
  uint32_t bucketHash_ = 0;
};

// Name comparison by the running code's version: exact from version 7,
// ASCII case-insensitive before.
inline bool sameName(Atom* a, Atom* b, int version) {
  if (a == b) return true;
  if (version >= 7 || !a || !b) return false;
  return a->folded() == b->folded();
}

// Parses a canonical decimal integer name; false for anything else.
bool parseIndexName(std::string_view name, int32_t& value);

// The two 8-bit Pearson hashes of a name combined as h1 * 256 + h2.
uint32_t atomHash(std::string_view name);

// Number of atoms alive (for tests and leak checks).
size_t liveAtomCount();

}  // namespace lumora
