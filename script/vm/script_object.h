#pragma once
// Script objects: property tables keyed by Atom, the prototype chain, getter
// and setter properties, watchers and the per-object caches. Objects are
// made by the ObjectHeap, counted by the values that refer to them and by
// native holds, and freed by the heap.
//
// The property table maps the case-folded atom of a name to the chain of
// records whose names fold alike, oldest first. Version-7 code walks the
// chain for the exact atom; older code takes the first record of the chain,
// which makes its lookups ASCII case-insensitive.
#include <cstdint>
#include <memory>
#include <vector>

#include "base/keyed_hash_table.h"
#include "script/vm/garbage_collector.h"
#include "script/vm/property_record.h"
#include "script/vm/script_value.h"

namespace lumora {

class ScriptRuntime;
class MovieClip;
class GcMarker;
struct FunctionData;

// Class numbers of native kinds that the value layer needs to recognise.
enum ObjectKind : uint16_t {
  kPlainObject = 0,
  kDateObject = 103,
  kNumberObject = 106,
  kBooleanObject = 107,
  kStringObject = 251,
  kArrayObject = 252,
  kSuperReference = 0xFFFF,
};

// Native state attached to an object by a built-in class (an array's store,
// a shared object's file). The hooks let the class join puts and collection.
class NativeData {
 public:
  virtual ~NativeData();
  // Called before a put; returns true when the class handled it completely.
  virtual bool beforePut(ScriptRuntime& rt, ScriptObject& self, Atom* name, const ScriptValue& value) { return false; }
  virtual void markChildren(GcMarker& marker) {}
  // Called on an unreached object before a collection frees it.
  virtual void beforeCollect(ScriptRuntime* rt, ScriptObject& self) {}
};

struct PutFlags {
  bool force = false;             // write past read-only
  bool noInheritedSetter = false; // do not look for setters up the chain
  uint16_t attributes = 0;        // bits to set (define)
};

struct Watch {
  AtomRef name;
  ScriptValue callback;
  ScriptValue userData;
};

enum class LessResult { False, True, Undefined };

class ScriptObject {
 public:
  // ---- lifetime (see ObjectHeap) ----
  void retainValue() { ++refs_; }
  void releaseValue();
  void hold() { ++holds_; }
  void unhold();
  // Drops the hold that kept a new object alive while it was set up (puts
  // hold and release the object), without collecting it: the caller that
  // receives it counts it next.
  void unholdNew() { --holds_; }
  uint32_t valueRefs() const { return refs_; }
  uint32_t holds() const { return holds_; }
  void setStatic() { static_ = true; }
  bool isStatic() const { return static_; }
  // A clip's object lives exactly as long as the clip.
  void setOwnerClip(MovieClip* clip) { clip_ = clip; }
  MovieClip* ownerClip() const { return clip_; }
  // The clip is gone: the object becomes an ordinary counted object.
  void releaseOwnerClip();
  ScriptObject* homeGlobal() const { return home_; }
  ObjectHeap& heap() const { return *heap_; }

  // ---- kind ----
  uint16_t kind() const { return kind_; }
  void setKind(uint16_t kind) { kind_ = kind; }
  const ScriptValue& primitive() const { return primitive_; }
  void setPrimitive(ScriptValue v) { primitive_ = std::move(v); }
  bool isFunction() const { return function_ != nullptr; }
  FunctionData* function() const { return function_.get(); }
  void setFunction(std::unique_ptr<FunctionData> data);
  NativeData* native() const { return native_.get(); }
  void setNative(std::unique_ptr<NativeData> data);

  // ---- own records ----
  PropertyRecord* findOwn(Atom* name, int version) const;
  // Own and visible to code of that version.
  PropertyRecord* findVisible(Atom* name, int version) const;
  PropertyRecord* firstRecord() const { return first_; }
  size_t recordCount() const { return recordCount_; }
  bool hasAccessors() const { return flags_ & kHasAccessors; }
  uint32_t eventMask() const { return eventMask_; }

  // ---- the property algorithms ----
  // Get: own records, the clip's special names, then the prototype chain;
  // getters run with `this` = this object; __resolve answers misses when
  // `resolve` is set.
  bool get(ScriptRuntime& rt, Atom* name, ScriptValue& out, bool resolve = true);
  ScriptValue get(ScriptRuntime& rt, Atom* name);
  // Put: read-only check, inherited setters, watchers, own setter, store.
  // Returns the record written (null when nothing was stored on an own record).
  PropertyRecord* put(ScriptRuntime& rt, Atom* name, ScriptValue value, PutFlags flags = {});
  // Put that forces the write and sets attribute bits.
  PropertyRecord* define(ScriptRuntime& rt, Atom* name, ScriptValue value, uint16_t attributes);
  bool remove(ScriptRuntime& rt, Atom* name);

  // The __proto__ object (for a clip value there, the clip's object).
  ScriptObject* prototype(ScriptRuntime& rt);
  void setPrototype(ScriptRuntime& rt, const ScriptValue& proto);

  // Enumerable names of this object then of its prototypes, each once.
  std::vector<AtomRef> enumerate(ScriptRuntime& rt);

  // ---- Object natives ----
  bool watch(ScriptRuntime& rt, Atom* name, const ScriptValue& callback, const ScriptValue& userData);
  bool unwatch(ScriptRuntime& rt, Atom* name);
  bool addProperty(ScriptRuntime& rt, Atom* name, const ScriptValue& getter, const ScriptValue& setter);
  bool hasOwnProperty(ScriptRuntime& rt, Atom* name) const;
  bool isPropertyEnumerable(ScriptRuntime& rt, Atom* name) const;
  bool isPrototypeOf(ScriptRuntime& rt, const ScriptValue& v);
  // Attribute changes of ASSetPropFlags on one own record.
  bool setAttributes(Atom* name, int version, uint16_t set, uint16_t clear);

  // ---- interfaces (A_IMPLEMENTS) ----
  std::vector<ScriptValue>& interfaces() { return interfaces_; }

  // ---- collection ----
  void markChildren(GcMarker& marker) const;
  // Releases properties, watches, function data and interfaces.
  void empty();

  ScriptObject(const ScriptObject&) = delete;
  ScriptObject& operator=(const ScriptObject&) = delete;

 private:
  friend class ObjectHeap;
  friend class GcMarker;
  ScriptObject(ObjectHeap* heap, ScriptObject* home);
  ~ScriptObject();

  enum : uint8_t { kHasAccessors = 0x01 };

  PropertyRecord* append(Atom* name, uint16_t attributes, int version);
  void unlinkRecord(PropertyRecord* record);
  void noteEventName(Atom* name, int version, bool present);
  const Watch* findWatch(Atom* name, int version) const;
  void storeClipVariable(ScriptRuntime& rt, PropertyRecord* record);

  // Property table (see the file comment) with a one-entry cache.
  static constexpr uint32_t kInitialBuckets = 15;
  KeyedHashTable table_;
  PropertyRecord* first_ = nullptr;
  PropertyRecord* last_ = nullptr;
  size_t recordCount_ = 0;
  mutable AtomRef cacheName_;  // held: a freed atom's address may be reused
  mutable PropertyRecord* cacheRecord_ = nullptr;
  mutable bool cacheExact_ = false;

  ObjectHeap* heap_;
  ScriptObject* home_;
  MovieClip* clip_ = nullptr;
  bool static_ = false;
  uint32_t refs_ = 0;
  uint32_t holds_ = 0;
  PropertyRecord* resolveRecord_ = nullptr;
  PropertyRecord* protoRecord_ = nullptr;
  std::unique_ptr<FunctionData> function_;
  uint16_t kind_ = kPlainObject;
  ScriptValue primitive_;
  uint8_t flags_ = 0;
  std::unique_ptr<std::vector<Watch>> watches_;
  uint32_t eventMask_ = 0;
  std::vector<ScriptValue> interfaces_;
  std::unique_ptr<NativeData> native_;

  // Registry links and the mark bit (ObjectHeap).
  ScriptObject* prevInHeap_ = nullptr;
  ScriptObject* nextInHeap_ = nullptr;
  bool marked_ = false;
  bool queuedForDestroy_ = false;
};

// The `prototype` of the named constructor in _global (Object.prototype,
// Function.prototype ...), found as scripts would find it; null when absent.
ScriptObject* globalPrototype(ScriptRuntime& rt, Atom* constructorName);

// Keeps an object alive across calls into script (a native hold).
class ObjectHold {
 public:
  explicit ObjectHold(ScriptObject* o) : o_(o) {
    if (o_) o_->hold();
  }
  ~ObjectHold() {
    if (o_) o_->unhold();
  }
  ObjectHold(const ObjectHold&) = delete;
  ObjectHold& operator=(const ObjectHold&) = delete;

 private:
  ScriptObject* o_;
};

}  // namespace lumora
