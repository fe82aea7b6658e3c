/*
 * Checks the heap's two ways of freeing objects. Reference counts free acyclic objects as soon as
 * the last value lets go. collect marks from a GcRoots source and frees unreachable cycles. Tests
 * count objects with objectCount and see frees through a Probe's beforeCollect hook. They cover
 * when collectIfDue decides a collection is due, which edges marking follows, weak holds,
 * clip-owned objects, and objects still held by native values.
 */
#include "script/vm/garbage_collector.h"

#include <gtest/gtest.h>

#include "fake_clip.h"
#include "script_test_support.h"

namespace lumora {
namespace {

using test::FakeClip;
using test::ScriptEnv;

// Marks every value in values, so a test keeps an object alive across a collection by pushing it
// here.
class ListRoots : public GcRoots {
 public:
  void markRoots(GcMarker& marker) override {
    for (const ScriptValue& v : values) marker.mark(v);
  }
  std::vector<ScriptValue> values;
};

// Counts objects the collector frees, through the native-data hook.
class Probe final : public NativeData {
 public:
  explicit Probe(int* collected) : collected_(collected) {}
  void beforeCollect(ScriptRuntime*, ScriptObject&) override { ++*collected_; }

 private:
  int* collected_;
};

TEST(GarbageCollectorTest, ReferenceCountingFreesAcyclicObjectsAtOnce) {
  ScriptEnv env(7);
  size_t base = env.rt.heap().objectCount();
  {
    ScriptValue a = env.obj();
    env.put(a, "child", env.obj());
    EXPECT_EQ(env.rt.heap().objectCount(), base + 2);
  }
  EXPECT_EQ(env.rt.heap().objectCount(), base);
}

TEST(GarbageCollectorTest, ObjectsComeFromTheObjectPool) {
  ScriptRuntime rt;
  EXPECT_EQ(rt.heap().poolChunkCount(), 0u);
  ScriptObject* o = rt.heap().create(nullptr);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(rt.heap().poolChunkCount(), 1u);
  ScriptValue v = ScriptValue::object(o);
  v.clear();  // the last reference frees the object and its chunk
  EXPECT_EQ(rt.heap().poolChunkCount(), 0u);
}

// Releasing head frees 200000 linked objects in one cascade; freeing each next object by recursion
// from its holder could exhaust the stack.
TEST(GarbageCollectorTest, LongChainsAreFreedWithoutRecursion) {
  ScriptEnv env(7);
  size_t base = env.rt.heap().objectCount();
  {
    ScriptValue head = env.obj();
    ScriptValue cursor = head;
    for (int i = 0; i < 200000; ++i) {
      ScriptValue next = env.obj();
      env.put(cursor, "next", next);
      cursor = next;
    }
  }
  EXPECT_EQ(env.rt.heap().objectCount(), base);
}

TEST(GarbageCollectorTest, CollectsUnreachableCycles) {
  ScriptEnv env(7);
  ObjectHeap& heap = env.rt.heap();
  ListRoots roots;
  heap.collect(0, &roots);
  size_t base = heap.objectCount();
  int collected = 0;
  {
    ScriptValue a = env.obj(), b = env.obj();
    env.put(a, "peer", b);
    env.put(b, "peer", a);
    // Only a carries a Probe, so collected ends at 1 although the cycle frees two objects.
    a.asObject()->setNative(std::make_unique<Probe>(&collected));
    ScriptValue kept = env.obj(), keptPeer = env.obj();
    env.put(kept, "peer", keptPeer);
    env.put(keptPeer, "peer", kept);
    roots.values.push_back(kept);
  }
  EXPECT_EQ(heap.objectCount(), base + 4);  // cycles survive reference counting
  // collect returns the number of objects it freed: the a–b cycle, while the rooted pair survives.
  EXPECT_EQ(heap.collect(1000, &roots), 2u);
  EXPECT_EQ(collected, 1);
  EXPECT_EQ(heap.objectCount(), base + 2);
  EXPECT_TRUE(env.get(roots.values[0], "peer").isObject());
}

TEST(GarbageCollectorTest, CollectionIsDueByClockOrByGrowth) {
  ScriptEnv env(7);
  ObjectHeap& heap = env.rt.heap();
  ListRoots roots;
  EXPECT_TRUE(heap.collectIfDue(0, &roots));  // the first housekeeping point collects
  uint32_t threshold = heap.threshold();
  // The threshold is the live count times 5/4 in integer math, so 403 objects give 503.
  EXPECT_EQ(threshold, heap.objectCount() * 5 / 4);
  // A collection is due only once more than 60000 units have passed since the last one: 60000 is
  // not enough, 60001 is.
  EXPECT_FALSE(heap.collectIfDue(60000, &roots));
  EXPECT_TRUE(heap.collectIfDue(60001, &roots));
  // Growth past the threshold triggers a collection before the interval.
  std::vector<ScriptValue> live;
  while (heap.objectCount() <= heap.threshold()) live.push_back(env.obj());
  roots.values = live;
  EXPECT_TRUE(heap.collectIfDue(60002, &roots));
  EXPECT_FALSE(heap.collectIfDue(60003, &roots));
  // The clock is 31 bits wide and compared as a signed difference.
  EXPECT_FALSE(heap.collectIfDue(60002 + 60000, &roots));
  // The added 0x80000000 lies beyond the clock's 31 bits, leaving a difference of 60001, which is
  // due.
  EXPECT_TRUE(heap.collectIfDue(60002 + 60001 + 0x80000000u, &roots));
}

// The callback, the watch's user data and the getter are reachable only through holder's watch and
// accessor records. Each is also in a self-cycle, so they survive collect only if marking follows
// those records.
TEST(GarbageCollectorTest, WatchersAndAccessorsKeepObjectsAlive) {
  ScriptEnv env(7);
  ObjectHeap& heap = env.rt.heap();
  ListRoots roots;
  ScriptValue holder = env.obj();
  roots.values.push_back(holder);
  ScriptValue callback = env.returning(ScriptValue());
  ScriptValue userData = env.obj();
  holder.asObject()->watch(env.rt, Atom::intern("w").get(), callback, userData);
  ScriptValue getter = env.returning(ScriptValue());
  holder.asObject()->addProperty(env.rt, Atom::intern("p").get(), getter, ScriptValue::null());
  ScriptObject* userDataObject = userData.asObject();
  // Make each of them part of a cycle so only marking can keep them.
  env.put(userData, "self", userData);
  env.put(getter, "self", getter);
  env.put(callback, "self", callback);
  size_t before = heap.objectCount();
  callback = getter = userData = ScriptValue();
  heap.collect(0, &roots);
  EXPECT_EQ(heap.objectCount(), before);
  EXPECT_EQ(userDataObject->recordCount(), 2u);  // __proto__ and self
}

TEST(GarbageCollectorTest, WeakHoldsDoNotSurviveACollection) {
  ScriptEnv env(7);
  ObjectHeap& heap = env.rt.heap();
  int collected = 0;
  ScriptObject* shared = heap.create(env.rt.global());
  shared->setNative(std::make_unique<Probe>(&collected));
  // An object whose only keeper is a weak hold is freed by the next collection, which runs its
  // Probe.
  heap.addWeakHold(shared);
  size_t before = heap.objectCount();
  heap.collect(0, nullptr);  // nothing else refers to it: flushed and freed
  EXPECT_EQ(collected, 1);
  EXPECT_EQ(heap.objectCount(), before - 1);

  ScriptObject* used = heap.create(env.rt.global());
  ScriptValue ref = ScriptValue::object(used);
  ListRoots roots;
  roots.values.push_back(ref);
  heap.addWeakHold(used);
  // Reached from the roots, the object keeps its one hold through the collection; removeWeakHold
  // then drops it to zero.
  heap.collect(1, &roots);
  EXPECT_EQ(used->holds(), 1u);  // reached: the hold is given back
  heap.removeWeakHold(used);
  EXPECT_EQ(used->holds(), 0u);
}

// The clip's object and the object stored on it survive a collection without roots while the clip
// exists. Both go when the clip is destroyed.
TEST(GarbageCollectorTest, ClipObjectsLiveAsLongAsTheirClip) {
  ScriptEnv env(7);
  ObjectHeap& heap = env.rt.heap();
  size_t base = heap.objectCount();
  {
    FakeClip clip(env.rt, "_level0.c");
    env.put(ScriptValue::clip(&clip), "data", env.obj());
    heap.collect(0, nullptr);
    EXPECT_EQ(heap.objectCount(), base + 2);
  }
  EXPECT_EQ(heap.objectCount(), base);
}

// This is a self-cycle held only by a C++ value that no root reports. collect empties its records
// instead of freeing it, and the object still accepts new properties afterward.
TEST(GarbageCollectorTest, ObjectsStillReferencedFromOutsideAreEmptiedNotFreed) {
  ScriptEnv env(7);
  ObjectHeap& heap = env.rt.heap();
  ScriptValue outside = env.obj();  // say, a value native code forgot to hold
  env.put(outside, "self", outside);
  heap.collect(0, nullptr);
  EXPECT_TRUE(outside.isObject());
  EXPECT_EQ(outside.asObject()->recordCount(), 0u);  // emptied; still safe to use
  env.put(outside, "again", ScriptValue::number(1));
  EXPECT_EQ(env.get(outside, "again").asNumber(), 1);
}

}  // namespace
}  // namespace lumora
