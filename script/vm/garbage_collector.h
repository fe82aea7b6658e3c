#pragma once
// The object heap: the registry of every script object, destruction by
// reference count, and the periodic mark-and-sweep collection that frees
// what reference counting cannot (cycles).
//
// Invariants: every live ScriptObject is in the registry exactly once. An
// object is destroyed when no value refers to it and native code holds it
// nowhere, unless it is static or belongs to a clip. Destruction empties the
// object, which may drop further counts to zero; those objects are queued
// and destroyed by the same loop, never by recursion, so a long chain of
// objects cannot exhaust the stack.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "base/keyed_hash_table.h"
#include "base/locked_chunk_pool.h"

namespace lumora {

class ScriptObject;
class ScriptValue;
class ScriptRuntime;

// Marks objects reachable from a root, transitively.
class GcMarker {
 public:
  void mark(ScriptObject* object);
  void mark(const ScriptValue& value);

 private:
  friend class ObjectHeap;
  std::vector<ScriptObject*> pending_;
};

// The roots beyond what the heap knows itself (native holds, static and
// clip objects): display-list objects, movie roots, interval timers,
// registered classes. The player supplies them.
class GcRoots {
 public:
  virtual ~GcRoots();
  virtual void markRoots(GcMarker& marker) = 0;
};

struct GcSettings {
  int32_t intervalMs = 60000;  // collect when this much time has passed
  // After a collection the threshold becomes objects * numerator / denominator.
  uint32_t growthNumerator = 5;
  uint32_t growthDenominator = 4;
};

class ObjectHeap;

// Bytes of a native's working copy, charged to the heap for as long as the
// charge lives.
class HeapCharge {
 public:
  explicit HeapCharge(ObjectHeap& heap) : heap_(heap) {}
  ~HeapCharge();
  HeapCharge(const HeapCharge&) = delete;
  HeapCharge& operator=(const HeapCharge&) = delete;
  // False (and the heap's ceiling handler run) when they do not fit.
  bool take(size_t bytes);

 private:
  ObjectHeap& heap_;
  size_t bytes_ = 0;
};

class ObjectHeap {
 public:
  ObjectHeap();
  ~ObjectHeap();
  ObjectHeap(const ObjectHeap&) = delete;
  ObjectHeap& operator=(const ObjectHeap&) = delete;

  // A new plain object in the registry; `home` is the _global of the
  // security domain it is made in (kept alive by it). Null when out of memory.
  ScriptObject* create(ScriptObject* home);

  size_t objectCount() const { return count_; }

  // The ceiling on what scripts hold: their objects, the objects' property
  // records and the working copies that natives make while they run. A
  // script can ask for any amount (an array length, a loop), so past the
  // ceiling nothing more is made (create and new records give null) and
  // `reached` runs: the runtime stops all scripts, as at the time limit.
  static constexpr size_t kDefaultCeiling = size_t(1024) << 20;
  void setCeiling(size_t bytes, std::function<void()> reached) {
    ceiling_ = bytes;
    ceilingReached_ = std::move(reached);
  }
  size_t ceiling() const { return ceiling_; }
  size_t bytesInUse() const;
  // Whether `bytes` more fit under the ceiling; when not, `reached` runs.
  bool mayTake(size_t bytes);
  // A native's working copy of `bytes` comes and goes.
  void charge(size_t bytes) { charged_ += bytes; }
  void discharge(size_t bytes) { charged_ -= bytes < charged_ ? bytes : charged_; }
  // Property records linked into objects and unlinked again.
  void recordAdded() { ++records_; }
  void recordRemoved() { --records_; }
  // Entries of the objects' property tables.
  HashEntryPool& propertyEntries() { return propertyEntries_; }
  size_t poolChunkCount() { return objectPool_.chunkCount(); }
  GcSettings& settings() { return settings_; }
  uint32_t threshold() const { return threshold_; }

  // Weak holds (shared objects and connections in use): held between
  // collections, not across one.
  void addWeakHold(ScriptObject* object);
  void removeWeakHold(ScriptObject* object);

  // Runs a collection when more than the interval has passed since the last
  // one (millisecond clock masked to 31 bits) or the registry holds more
  // objects than the threshold. Returns whether it ran.
  bool collectIfDue(uint32_t nowMs, GcRoots* roots);
  // Collects now; returns the number of objects freed.
  size_t collect(uint32_t nowMs, GcRoots* roots);

  // Called by ScriptObject when its counts may have reached zero.
  void maybeDestroy(ScriptObject* object);
  // Destroys every object (the player is going away).
  void destroyAll();

 private:
  void link(ScriptObject* object);
  void unlink(ScriptObject* object);
  void drainDestroyQueue();
  void markFrom(GcMarker& marker);

  static constexpr uint32_t kObjectPoolTag = 0x78787878;  // "xxxx"
  static constexpr uint32_t kObjectsPerChunk = 256;

  void free(ScriptObject* object);

  // Declared first: they outlive every object and table of the heap.
  LockedChunkPool objectPool_;
  HashEntryPool propertyEntries_;
  ScriptObject* first_ = nullptr;
  size_t count_ = 0;
  size_t records_ = 0;
  size_t charged_ = 0;
  size_t ceiling_ = kDefaultCeiling;
  std::function<void()> ceilingReached_;
  uint32_t lastCollection_ = 0;
  uint32_t threshold_ = 0;
  GcSettings settings_;
  std::vector<ScriptObject*> weakHolds_;
  std::vector<ScriptObject*> destroyQueue_;
  bool draining_ = false;
  bool tearingDown_ = false;
};

}  // namespace lumora
