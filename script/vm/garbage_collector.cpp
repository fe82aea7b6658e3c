/*
 * Keeps every script object in a doubly linked registry, frees objects by reference count through
 * a queue drained in one loop, and runs mark-and-sweep to free cycles. maybeDestroy queues an
 * object once its counts, holds, static and clip flags are all clear; collect marks from holds,
 * static and clip objects and the given roots, then empties and frees what it did not reach.
 * mayTake keeps objects, property records and native working copies under one ceiling.
 */
#include "script/vm/garbage_collector.h"

#include <algorithm>

#include "script/vm/script_object.h"

namespace lumora {

GcRoots::~GcRoots() = default;

// The marked_ flag keeps an object from being pushed twice, so cycles end; markFrom visits its
// children later.
void GcMarker::mark(ScriptObject* object) {
  if (object && !object->marked_) {
    object->marked_ = true;
    pending_.push_back(object);
  }
}

void GcMarker::mark(const ScriptValue& value) { mark(value.objectOrClipObject()); }

ObjectHeap::ObjectHeap() : objectPool_(sizeof(ScriptObject), kObjectsPerChunk, false, kObjectPoolTag) {}

ObjectHeap::~ObjectHeap() { destroyAll(); }

HeapCharge::~HeapCharge() { heap_.discharge(bytes_); }

// The ceiling is checked before charging, and bytes_ sums every successful take so the destructor
// discharges the whole amount at once.
bool HeapCharge::take(size_t bytes) {
  if (!heap_.mayTake(bytes)) return false;
  heap_.charge(bytes);
  bytes_ += bytes;
  return true;
}

size_t ObjectHeap::bytesInUse() const {
  return count_ * sizeof(ScriptObject) + records_ * sizeof(PropertyRecord) + charged_;
}

// Compares bytes against the room left instead of adding to used, so a huge request cannot wrap:
// ceiling 100, used 90, bytes 20 gives 20 > 10, false.
bool ObjectHeap::mayTake(size_t bytes) {
  const size_t used = bytesInUse();
  if (used <= ceiling_ && bytes <= ceiling_ - used) return true;
  if (ceilingReached_) ceilingReached_();
  return false;
}

ScriptObject* ObjectHeap::create(ScriptObject* home) {
  if (!mayTake(sizeof(ScriptObject))) return nullptr;
  void* memory = objectPool_.allocate();
  if (!memory) return nullptr;
  auto* o = new (memory) ScriptObject(this, home);
  link(o);
  return o;
}

void ObjectHeap::free(ScriptObject* o) {
  o->~ScriptObject();
  objectPool_.free(o);
}

void ObjectHeap::link(ScriptObject* o) {
  o->nextInHeap_ = first_;
  if (first_) first_->prevInHeap_ = o;
  first_ = o;
  ++count_;
}

void ObjectHeap::unlink(ScriptObject* o) {
  if (o->prevInHeap_) o->prevInHeap_->nextInHeap_ = o->nextInHeap_; else first_ = o->nextInHeap_;
  if (o->nextInHeap_) o->nextInHeap_->prevInHeap_ = o->prevInHeap_;
  o->prevInHeap_ = o->nextInHeap_ = nullptr;
  --count_;
}

void ObjectHeap::maybeDestroy(ScriptObject* o) {
  // An object already queued is skipped, so each sits in the queue at most once; during destroyAll
  // nothing is queued.
  if (tearingDown_ || o->refs_ || o->holds_ || o->static_ || o->clip_ || o->queuedForDestroy_) return;
  o->queuedForDestroy_ = true;
  destroyQueue_.push_back(o);
  // A call made while the queue drains only appends, and the running loop picks it up, so a chain
  // of releases never recurses.
  if (!draining_) drainDestroyQueue();
}

void ObjectHeap::drainDestroyQueue() {
  draining_ = true;
  while (!destroyQueue_.empty()) {
    ScriptObject* o = destroyQueue_.back();
    destroyQueue_.pop_back();
    o->queuedForDestroy_ = false;
    // Counts are checked again because the object may have gained a reference or hold after it was
    // queued.
    if (o->refs_ || o->holds_ || o->static_ || o->clip_) continue;
    o->empty();
    // Emptying may change the counts, so freeing waits on this final check.
    if (o->refs_ || o->holds_) continue;
    unlink(o);
    free(o);
  }
  draining_ = false;
}

void ObjectHeap::addWeakHold(ScriptObject* o) {
  if (!o || std::find(weakHolds_.begin(), weakHolds_.end(), o) != weakHolds_.end()) return;
  weakHolds_.push_back(o);
  o->hold();
}

void ObjectHeap::removeWeakHold(ScriptObject* o) {
  auto it = std::find(weakHolds_.begin(), weakHolds_.end(), o);
  if (it == weakHolds_.end()) return;
  weakHolds_.erase(it);
  o->unhold();
}

bool ObjectHeap::collectIfDue(uint32_t nowMs, GcRoots* roots) {
  // Both clocks are masked to 31 bits before subtracting: last 10000 and now 70001 give 60001,
  // past the default 60000. threshold_ starts at 0, so any object in the registry also makes the
  // first check collect.
  int32_t elapsed = static_cast<int32_t>((nowMs & 0x7FFFFFFF) - lastCollection_);
  if (elapsed <= settings_.intervalMs && count_ <= threshold_) return false;
  collect(nowMs, roots);
  return true;
}

void ObjectHeap::markFrom(GcMarker& marker) {
  while (!marker.pending_.empty()) {
    ScriptObject* o = marker.pending_.back();
    marker.pending_.pop_back();
    o->markChildren(marker);
  }
}

size_t ObjectHeap::collect(uint32_t nowMs, GcRoots* roots) {
  // 1. Weak holds do not keep anything alive across a collection.
  for (ScriptObject* o : weakHolds_) --o->holds_;

  // 2. Mark from native holds, static and clip objects, and the given roots.
  GcMarker marker;
  for (ScriptObject* o = first_; o; o = o->nextInHeap_) o->marked_ = false;
  for (ScriptObject* o = first_; o; o = o->nextInHeap_)
    if (o->holds_ || o->static_ || o->clip_) marker.mark(o);
  if (roots) roots->markRoots(marker);
  markFrom(marker);

  // 3. Weak entries of unreached objects are dropped (their hold is gone).
  std::erase_if(weakHolds_, [](ScriptObject* o) { return !o->marked_; });

  // 4. Sweep: pin every unreached object, let each see its end, empty them
  //    all (which breaks the cycles), then free those nothing outside the
  //    heap still refers to. The rest stay, empty, until their count drops.
  std::vector<ScriptObject*> unreached;
  for (ScriptObject* o = first_; o; o = o->nextInHeap_)
    if (!o->marked_) unreached.push_back(o);
  // Pinning each unreached object with a hold makes maybeDestroy ignore it while the others are
  // emptied, so nothing is freed mid-sweep.
  for (ScriptObject* o : unreached) ++o->holds_;
  for (ScriptObject* o : unreached)
    if (o->native_) o->native_->beforeCollect(nullptr, *o);
  for (ScriptObject* o : unreached) o->empty();
  size_t freed = 0;
  for (ScriptObject* o : unreached) {
    --o->holds_;
    if (o->refs_ == 0 && o->holds_ == 0) {
      unlink(o);
      free(o);
      ++freed;
    }
  }

  // 5. Surviving weak entries get their hold back.
  for (ScriptObject* o : weakHolds_) ++o->holds_;

  lastCollection_ = nowMs & 0x7FFFFFFF;
  // Example: 400 objects left with 5/4 gives a threshold of 500.
  threshold_ = static_cast<uint32_t>(count_ * settings_.growthNumerator / settings_.growthDenominator);
  return freed;
}

void ObjectHeap::destroyAll() {
  // With tearingDown_ set, maybeDestroy returns at once, so emptying queues nothing while the list
  // is walked and freed.
  tearingDown_ = true;
  weakHolds_.clear();
  for (ScriptObject* o = first_; o; o = o->nextInHeap_) o->empty();
  while (first_) {
    ScriptObject* o = first_;
    unlink(o);
    free(o);
  }
  destroyQueue_.clear();
  tearingDown_ = false;
}

}  // namespace lumora
