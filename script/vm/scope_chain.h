#pragma once
// The scope chain of running code and of function closures: up to 16
// entries, outermost first. An entry holds an object, or a clip by its dot
// path so that a clip replaced under the same path is found again. Entries
// made by `with` and catch blocks carry the code range they apply to.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "script/vm/movie_clip.h"
#include "script/vm/ref_ptr.h"
#include "script/vm/script_value.h"

namespace lumora {

class ScriptRuntime;
class GcMarker;

struct ScopeEntry {
  ScriptValue object;  // the object; undefined for a clip entry
  RefPtr<ClipHandle> clip;
  std::string clipPath;
  uint32_t rangeStart = 0, rangeEnd = 0;  // both zero: no range
  uint32_t refs = 0;

  bool hasRange() const { return rangeStart != 0 || rangeEnd != 0; }
  void retain() { ++refs; }
  void release() {
    if (--refs == 0) delete this;
  }
};

class ScopeChain {
 public:
  static constexpr size_t kMaxEntries = 16;

  ScopeChain() = default;
  // Copies and moves touch only the entries in use; the slots past them
  // stay empty.
  ScopeChain(const ScopeChain& o) : size_(o.size_), ranged_(o.ranged_) {
    for (size_t i = 0; i < size_; ++i) entries_[i] = o.entries_[i];
  }
  ScopeChain(ScopeChain&& o) noexcept : size_(o.size_), ranged_(o.ranged_) {
    for (size_t i = 0; i < size_; ++i) entries_[i] = std::move(o.entries_[i]);
    o.size_ = o.ranged_ = 0;
  }
  ScopeChain& operator=(const ScopeChain& o) {
    if (this != &o) {
      ScopeChain copy(o);
      *this = std::move(copy);
    }
    return *this;
  }
  ScopeChain& operator=(ScopeChain&& o) noexcept {
    if (this != &o) {
      const size_t old = size_;
      for (size_t i = 0; i < o.size_; ++i) entries_[i] = std::move(o.entries_[i]);
      for (size_t i = o.size_; i < old; ++i) entries_[i] = RefPtr<ScopeEntry>();
      size_ = o.size_;
      ranged_ = o.ranged_;
      o.size_ = o.ranged_ = 0;
    }
    return *this;
  }

  // Adds an entry inside the current innermost one; false when full or when
  // the value is neither an object nor a live clip.
  bool add(const ScriptValue& value, uint32_t rangeStart = 0, uint32_t rangeEnd = 0);
  // Drops ranged entries whose range [start, end] does not contain offset.
  void dropRangesOutside(uint32_t offset);

  size_t size() const { return size_; }
  bool full() const { return size_ >= kMaxEntries; }
  bool empty() const { return size_ == 0; }
  const ScopeEntry& entry(size_t i) const { return *entries_[i]; }
  size_t rangedCount() const { return ranged_; }

  // The object an entry stands for now: its object, or the script object of
  // its clip found by path (or through the handle); null when gone.
  ScriptObject* resolve(ScriptRuntime& rt, size_t i) const;

  void markChildren(GcMarker& marker) const;

 private:
  // In place, so that a call copying its closure's chain allocates nothing.
  RefPtr<ScopeEntry> entries_[kMaxEntries];
  size_t size_ = 0;
  size_t ranged_ = 0;
};

}  // namespace lumora
