/*
 * Implements the property algorithms of script objects. Records sit both in an insertion-order
 * list (first_ to last_) and in a table from a name's folded atom to the chain of same-fold
 * records, and findOwn, append and unlinkRecord keep the two in step together with a one-entry
 * lookup cache and the __resolve and __proto__ shortcuts. get and put walk the prototype chain
 * through prototype() and run getters, setters, watchers and __resolve as script calls under
 * recursion guards; a chain longer than the step limit stops all scripts through the runtime.
 * Value references and native holds decide when the heap may destroy an object, and empty releases
 * what it owns.
 */
#include "script/vm/script_object.h"

#include <unordered_set>

#include "script/vm/common_names.h"
#include "script/vm/event_methods.h"
#include "script/vm/function_object.h"
#include "script/vm/movie_clip.h"
#include "script/vm/script_runtime.h"

namespace lumora {

NativeData::~NativeData() = default;

namespace {

// Property tables are keyed by the address of the folded name atom. Atoms
// are aligned, so the address is mixed before the bucket is taken.
HashWord mixAddress(HashWord key) {
  // The shift, multiply and shift move the high bits of the address into the low ones, which
  // alignment would otherwise leave alike for every atom and so crowd a few buckets.
  uint64_t k = static_cast<uint64_t>(key);
  k ^= k >> 33;
  k *= 0xFF51AFD7ED558CCDull;
  k ^= k >> 33;
  return static_cast<HashWord>(k);
}
bool sameAddress(HashWord a, HashWord b) { return a == b; }
void releaseNothing(HashWord, HashWord) {}
// Keys are atom addresses the table does not own, so equality is identity and removing an entry
// releases nothing.
const KeyedHashOps kPropertyKeyOps = {mixAddress, sameAddress, releaseNothing};

// Names that differ only in ASCII case share one folded atom and so one table entry; exact
// matching, where needed, is done on the chain.
HashWord foldKey(Atom* name) { return reinterpret_cast<HashWord>(name->folded()); }

bool isFunctionValue(const ScriptValue& v) { return v.isObject() && v.asObject()->isFunction(); }

// `this` for code called on an object: the clip for a clip's object.
ScriptValue thisValueOf(ScriptObject* o) {
  if (MovieClip* clip = o->ownerClip()) return ScriptValue::clip(clip);
  return ScriptValue::object(o);
}

// Recursion guards of getters, setters and watchers: a nesting count per
// record in version-7 code, one bit per kind of accessor before.
bool accessorRunning(const PropertyRecord* r, uint16_t guardBit, const ScriptRuntime& rt) {
  // With the default accessorNesting of 64, a version-7 getter that reads its own property nests
  // 64 calls, and the 65th read returns the stored value instead.
  if (rt.version() >= 7) return r->nesting >= rt.limits().accessorNesting;
  return (r->attributes & guardBit) != 0;
}

class AccessorGuard {
 public:
  // In version-7 code bit_ is 0 and the nesting count is used; earlier, the destructor clears the
  // guard bit only if this guard set it, so an inner guard does not unmark an outer one still
  // running.
  AccessorGuard(PropertyRecord* r, uint16_t guardBit, int version)
      : record_(r), bit_(version >= 7 ? 0 : guardBit) {
    if (bit_) {
      wasSet_ = (r->attributes & bit_) != 0;
      r->attributes |= bit_;
    } else {
      ++r->nesting;
    }
  }
  ~AccessorGuard() {
    if (bit_) {
      if (!wasSet_) record_->attributes &= ~bit_;
    } else {
      --record_->nesting;
    }
  }

 private:
  // Holds a reference, so the record outlives the call even if the script removes the property
  // meanwhile.
  RefPtr<PropertyRecord> record_;
  uint16_t bit_;
  bool wasSet_ = false;
};

// The name passed to watchers and __resolve, as a string of the running version.
ScriptValue nameValue(ScriptRuntime& rt, Atom* name) {
  return ScriptValue::string(ScriptString::make(name->name(), rt.version()));
}

}  // namespace

ScriptObject::ScriptObject(ObjectHeap* heap, ScriptObject* home)
    : table_(&heap->propertyEntries(), kInitialBuckets, &kPropertyKeyOps), heap_(heap), home_(home) {}

// Destruction releases owned values in the same order as an explicit empty.
ScriptObject::~ScriptObject() { empty(); }

void ScriptObject::releaseValue() {
  // The heap is offered the object only when both value references and holds are zero, whichever
  // of the two reaches zero last.
  if (--refs_ == 0 && holds_ == 0) heap_->maybeDestroy(this);
}

void ScriptObject::unhold() {
  if (--holds_ == 0 && refs_ == 0) heap_->maybeDestroy(this);
}

void ScriptObject::releaseOwnerClip() {
  // With the clip gone, an object that nothing references or holds can be destroyed at once.
  clip_ = nullptr;
  if (refs_ == 0 && holds_ == 0) heap_->maybeDestroy(this);
}

void ScriptObject::setFunction(std::unique_ptr<FunctionData> data) { function_ = std::move(data); }
void ScriptObject::setNative(std::unique_ptr<NativeData> data) { native_ = std::move(data); }

// ---- own records ----

PropertyRecord* ScriptObject::findOwn(Atom* name, int version) const {
  if (!name) return nullptr;
  // The cache remembers which kind of lookup filled it, since the same atom can find different
  // records in version 7 and before.
  const bool exact = version >= 7;
  if (cacheRecord_ && cacheName_.get() == name && cacheExact_ == exact) return cacheRecord_;
  HashWord head = 0;
  if (!table_.lookup(foldKey(name), &head)) return nullptr;
  auto* r = reinterpret_cast<PropertyRecord*>(head);
  // Chains are oldest first: with records "Foo" then "foo", a version-6 lookup of "FOO" finds
  // "Foo", while version 7 finds only an exact atom.
  if (exact) {
    while (r && r->name.get() != name) r = r->nextSameFold;
    if (!r) return nullptr;
  }
  // Only hits are cached; a miss leaves the cache as it was.
  cacheName_ = AtomRef(name);
  cacheExact_ = exact;
  cacheRecord_ = r;
  return r;
}

PropertyRecord* ScriptObject::findVisible(Atom* name, int version) const {
  PropertyRecord* r = findOwn(name, version);
  return r && r->visibleTo(version) ? r : nullptr;
}

PropertyRecord* ScriptObject::append(Atom* name, uint16_t attributes, int version) {
  HashWord headWord = 0;
  const bool chained = table_.lookup(foldKey(name), &headWord);
  // The heap may refuse the memory; the put then fails without a record.
  if (!heap_->mayTake(sizeof(PropertyRecord))) return nullptr;
  auto* r = new (std::nothrow) PropertyRecord;
  if (!r) return nullptr;
  // The list owns this reference; unlinkRecord drops it.
  r->retain();
  r->name = AtomRef(name);
  r->attributes = attributes;
  // A name whose fold already has a chain joins its tail, keeping it oldest first; only the first
  // record of a fold occupies the table entry.
  if (chained) {
    auto* tail = reinterpret_cast<PropertyRecord*>(headWord);
    while (tail->nextSameFold) tail = tail->nextSameFold;
    tail->nextSameFold = r;
  } else if (!table_.insert(foldKey(name), reinterpret_cast<HashWord>(r))) {
    r->release();  // no room in the table: the put fails quietly
    return nullptr;
  }
  r->prev = last_;
  if (last_) last_->next = r; else first_ = r;
  last_ = r;
  ++recordCount_;
  heap_->recordAdded();
  // The __resolve and __proto__ records are remembered so get and prototype need no lookup; names
  // compare by the running version's rules.
  if (sameName(name, names::resolve(), version)) resolveRecord_ = r;
  if (sameName(name, names::proto(), version)) protoRecord_ = r;
  return r;
}

void ScriptObject::unlinkRecord(PropertyRecord* r) {
  if (r->prev) r->prev->next = r->next; else first_ = r->next;
  if (r->next) r->next->prev = r->prev; else last_ = r->prev;
  HashWord headWord = 0;
  if (table_.lookup(foldKey(r->name.get()), &headWord)) {
    auto* head = reinterpret_cast<PropertyRecord*>(headWord);
    // If r heads its chain, its successor takes over the table entry, or the entry goes when r was
    // alone; otherwise r is spliced out of the chain.
    if (head == r) {
      if (r->nextSameFold) table_.insert(foldKey(r->name.get()), reinterpret_cast<HashWord>(r->nextSameFold));
      else table_.remove(foldKey(r->name.get()));
    } else {
      while (head->nextSameFold && head->nextSameFold != r) head = head->nextSameFold;
      if (head->nextSameFold == r) head->nextSameFold = r->nextSameFold;
    }
  }
  if (cacheRecord_ == r) {
    cacheRecord_ = nullptr;
    cacheName_ = AtomRef();
  }
  if (resolveRecord_ == r) resolveRecord_ = nullptr;
  if (protoRecord_ == r) protoRecord_ = nullptr;
  r->prev = r->next = r->nextSameFold = nullptr;
  r->linked = false;
  --recordCount_;
  heap_->recordRemoved();
  // A guard or pin still holding the record keeps it alive after this release.
  r->release();
}

void ScriptObject::noteEventName(Atom* name, int version, bool present) {
  int bit = eventMethodBit(name, version);
  // Names that are not event methods give -1 and leave the mask alone.
  if (bit < 0) return;
  if (present) eventMask_ |= 1u << bit; else eventMask_ &= ~(1u << bit);
}

const Watch* ScriptObject::findWatch(Atom* name, int version) const {
  if (!watches_) return nullptr;
  for (const Watch& w : *watches_)
    if (sameName(w.name.get(), name, version)) return &w;
  return nullptr;
}

// ---- get ----

bool ScriptObject::get(ScriptRuntime& rt, Atom* name, ScriptValue& out, bool resolve) {
  const int version = rt.version();
  const bool legacy = rt.code().belowFive;
  // Keeps this object alive if a getter or resolver drops the last reference to it during the
  // lookup.
  ObjectHold keep(this);
  ScriptValue resolver;
  bool haveResolver = false;
  ScriptObject* o = this;
  for (int steps = 0;;) {
    // 1. Own visible record; a getter answers unless it is already running.
    if (PropertyRecord* r = o->findVisible(name, version)) {
      // The getter runs with `this` as the object the get began on, not the prototype holding the
      // record.
      if (r->accessors && isFunctionValue(r->accessors->getter) && !accessorRunning(r, kGetterRunning, rt)) {
        AccessorGuard guard(r, kGetterRunning, version);
        ScriptValue getter = r->accessors->getter;
        ScriptValue result;
        callFunction(rt, getter, thisValueOf(this), {}, result);
        out = std::move(result);
        return true;
      }
      // A record whose getter is missing, not a function or already running reads as its stored
      // value.
      out = r->value;
      return true;
    }
    // 2. A clip's own names (_parent, children, properties ...).
    if (o->clip_ && !legacy && o->clip_->getSpecialName(name, rt.code(), out)) return true;
    // 3. Version-4 timeline code never searches prototypes.
    if (legacy) return false;
    // Only the nearest visible __resolve on the chain is kept, and it is called only after the
    // whole chain misses.
    if (resolve && !haveResolver && o->resolveRecord_ && o->resolveRecord_->visibleTo(version)) {
      resolver = o->resolveRecord_->value;
      haveResolver = true;
    }
    ScriptObject* next = o->prototype(rt);
    if (!next) break;
    // With prototypeSteps at 256, the 257th move up the chain stops all scripts and the get fails;
    // a cyclic chain ends the same way.
    if (++steps > rt.limits().prototypeSteps) {
      rt.stopAt(ScriptLimit::PrototypeChain);
      return false;
    }
    o = next;
  }
  if (haveResolver && isFunctionValue(resolver)) {
    ScriptValue arg = nameValue(rt, name);
    ScriptValue result;
    // The resolver gets the missing name as its one argument, and its result answers the get.
    callFunction(rt, resolver, thisValueOf(this), std::span<const ScriptValue>(&arg, 1), result);
    out = std::move(result);
    return true;
  }
  return false;
}

ScriptValue ScriptObject::get(ScriptRuntime& rt, Atom* name) {
  ScriptValue v;
  get(rt, name, v, true);
  return v;
}

// ---- put ----

PropertyRecord* ScriptObject::put(ScriptRuntime& rt, Atom* name, ScriptValue value, PutFlags flags) {
  // 1. An empty name does nothing.
  if (!name || name->name().empty()) return nullptr;
  const int version = rt.version();
  ObjectHold keep(this);
  // 2. Classes with their own storage (arrays) see the put first.
  if (native_ && native_->beforePut(rt, *this, name, value)) return findOwn(name, version);
  // 3. Read-only own records ignore plain puts.
  PropertyRecord* r = findOwn(name, version);
  // Only force, which define sets, writes past read-only.
  if (r && (r->attributes & kReadOnly) && !flags.force) return nullptr;
  // 4. A setter inherited from a prototype takes the write.
  bool inherited = false;
  // The search runs only without an own record, and prototypes without the accessor flag are
  // skipped without a lookup.
  if (!r && !flags.noInheritedSetter) {
    int steps = 0;
    for (ScriptObject* p = prototype(rt); p; p = p->prototype(rt)) {
      if (++steps > rt.limits().prototypeSteps) {
        rt.stopAt(ScriptLimit::PrototypeChain);
        return nullptr;
      }
      if (!p->hasAccessors()) continue;
      PropertyRecord* pr = p->findOwn(name, version);
      if (pr && pr->accessors) {
        r = pr;
        inherited = true;
        break;
      }
    }
  }
  // 5. Otherwise a new record at the end of the insertion order.
  bool created = false;
  if (!r) {
    r = append(name, flags.attributes, version);
    if (!r) return nullptr;
    created = true;
  }
  // Keeps the record alive while watcher and setter scripts run, even if they remove it.
  RefPtr<PropertyRecord> pin(r);
  // 6. A watcher may replace the value.
  if (const Watch* w = findWatch(name, version); w && isFunctionValue(w->callback) &&
                                                  !accessorRunning(r, kWatcherRunning, rt)) {
    ScriptValue callback = w->callback;
    ScriptValue userData = w->userData;
    ScriptValue old = r->value;
    // For a new or inherited property the watcher's old value is read from the prototype chain,
    // without __resolve.
    if (old.isUndefined() && (created || inherited)) {
      if (ScriptObject* p = prototype(rt)) p->get(rt, name, old, false);
    }
    // Arguments in order: name, old value, new value, user data.
    ScriptValue args[4] = {nameValue(rt, name), old, value, userData};
    AccessorGuard guard(r, kWatcherRunning, version);
    ScriptValue result;
    callFunction(rt, callback, thisValueOf(this), args, result);
    // The watcher's result replaces the value outright, so a watcher that returns nothing stores
    // undefined.
    value = std::move(result);
  }
  // 7. A setter takes the value; the stored value does not change.
  if (r->accessors && isFunctionValue(r->accessors->setter) && !accessorRunning(r, kSetterRunning, rt)) {
    ScriptValue setter = r->accessors->setter;
    AccessorGuard guard(r, kSetterRunning, version);
    ScriptValue result;
    callFunction(rt, setter, thisValueOf(this), std::span<const ScriptValue>(&value, 1), result);
    // A setter found on a prototype leaves nothing written on this object, hence null.
    return inherited ? nullptr : r;
  }
  // 8. Store, adjusting the visibility bits.
  r->value = std::move(value);
  // Below version 6 the version-6-only and version-7-only bits are cleared unless the flags set
  // them; kHiddenFromVersion6 is cleared next unless the flags set it.
  if (version < 6) r->attributes &= ~((kVersion6Only | kVersion7Only) & ~flags.attributes);
  if (!(flags.attributes & kHiddenFromVersion6)) r->attributes &= ~kHiddenFromVersion6;
  r->attributes |= flags.attributes;
  if (inherited) return nullptr;
  // 9. Event method names keep the event mask current.
  noteEventName(name, version, true);
  // 10. Clip variables feed the text fields bound to them.
  if (clip_) storeClipVariable(rt, r);
  return r;
}

void ScriptObject::storeClipVariable(ScriptRuntime& rt, PropertyRecord* r) {
  if (r->boundPath.empty()) {
    // Built once per record: a clip path "a.b" and name "x" give "a.b.x".
    r->boundPath = clip_->dotPath();
    r->boundPath += '.';
    r->boundPath += r->name->name();
  }
  // The kChangedVariable bit keeps each record once in the runtime's list until
  // forgetChangedVariables clears it.
  if (!(r->attributes & kChangedVariable)) {
    r->attributes |= kChangedVariable;
    rt.changedVariables().push_back(RefPtr<PropertyRecord>(r));
  }
}

PropertyRecord* ScriptObject::define(ScriptRuntime& rt, Atom* name, ScriptValue value, uint16_t attributes) {
  PutFlags flags;
  // Defining always writes an own record, past read-only and without looking for setters up the
  // chain.
  flags.force = true;
  flags.noInheritedSetter = true;
  flags.attributes = attributes;
  return put(rt, name, std::move(value), flags);
}

bool ScriptObject::remove(ScriptRuntime& rt, Atom* name) {
  const int version = rt.version();
  PropertyRecord* r = findVisible(name, version);
  // Only a record visible to the running version can be removed, and kDontDelete refuses it.
  if (!r || (r->attributes & kDontDelete)) return false;
  noteEventName(r->name.get(), version, false);
  unlinkRecord(r);
  return true;
}

// ---- prototype chain ----

ScriptObject* ScriptObject::prototype(ScriptRuntime& rt) {
  // objectOrClipObject turns a clip value in __proto__ into that clip's object.
  if (protoRecord_) return protoRecord_->value.objectOrClipObject();
  if (!clip_ || !rt.global()) return nullptr;
  // A clip's object inherits MovieClip.prototype from its first lookup on.
  ScriptValue ctor, proto;
  // These lookups skip __resolve; if MovieClip.prototype is this object, it gets no prototype
  // rather than itself.
  if (!rt.global()->get(rt, names::movieClip(), ctor, false) || !ctor.isObject()) return nullptr;
  if (!ctor.asObject()->get(rt, names::prototype(), proto, false) || !proto.isObject()) return nullptr;
  if (proto.asObject() == this) return nullptr;
  // setPrototype fills protoRecord_, so later calls take the shortcut above.
  setPrototype(rt, proto);
  return protoRecord_ ? protoRecord_->value.objectOrClipObject() : nullptr;
}

void ScriptObject::setPrototype(ScriptRuntime& rt, const ScriptValue& proto) {
  PropertyRecord* r = protoRecord_;
  // Appended under version-7 rules, so only the exact name becomes protoRecord_; kDontEnum keeps
  // it out of enumerations.
  if (!r) r = append(names::proto(), kDontEnum, 7);
  if (r) r->value = proto;
}

std::vector<AtomRef> ScriptObject::enumerate(ScriptRuntime& rt) {
  const int version = rt.version();
  std::vector<AtomRef> out;
  // Version 7 dedupes by exact atom, earlier code by folded atom, so there "X" on a prototype is
  // hidden by "x" on the object.
  std::unordered_set<Atom*> seen;
  int objects = 0;
  for (ScriptObject* o = this; o; o = o->prototype(rt)) {
    // The default 257 lets the object and 256 prototypes be enumerated before scripts stop.
    if (++objects > rt.limits().enumerationObjects) {
      rt.stopAt(ScriptLimit::PrototypeChain);
      break;
    }
    for (PropertyRecord* r = o->first_; r; r = r->next) {
      if (r->attributes & kDontEnum) continue;
      Atom* key = version >= 7 ? r->name.get() : r->name->folded();
      if (seen.insert(key).second) out.push_back(r->name);
    }
  }
  return out;
}

// ---- Object natives ----

bool ScriptObject::watch(ScriptRuntime& rt, Atom* name, const ScriptValue& callback, const ScriptValue& userData) {
  if (!name || name->name().empty() || !isFunctionValue(callback)) return false;
  // Watching a name already watched replaces its callback and user data.
  if (!watches_) watches_ = std::make_unique<std::vector<Watch>>();
  for (Watch& w : *watches_) {
    if (sameName(w.name.get(), name, rt.version())) {
      w.callback = callback;
      w.userData = userData;
      return true;
    }
  }
  watches_->push_back(Watch{AtomRef(name), callback, userData});
  return true;
}

bool ScriptObject::unwatch(ScriptRuntime& rt, Atom* name) {
  if (!watches_ || !name) return false;
  for (auto it = watches_->begin(); it != watches_->end(); ++it) {
    if (sameName(it->name.get(), name, rt.version())) {
      watches_->erase(it);
      return true;
    }
  }
  return false;
}

bool ScriptObject::addProperty(ScriptRuntime& rt, Atom* name, const ScriptValue& getter, const ScriptValue& setter) {
  if (!name || name->name().empty() || !isFunctionValue(getter)) return false;
  // The setter may be null, for a property without one; any other non-function refuses the call.
  if (!isFunctionValue(setter) && !setter.isNull()) return false;
  PropertyRecord* r = findOwn(name, rt.version());
  // An existing own record keeps its stored value and gains the accessors.
  if (!r) r = append(name, 0, rt.version());
  if (!r) return false;
  r->accessors = std::make_unique<Accessors>(Accessors{getter, setter});
  // Lets put's search for inherited setters skip objects without this flag.
  flags_ |= kHasAccessors;
  return true;
}

bool ScriptObject::hasOwnProperty(ScriptRuntime& rt, Atom* name) const {
  PropertyRecord* r = findOwn(name, rt.version());
  // Visibility bits other than kHiddenFromVersion6 do not hide the record here.
  return r && !(r->attributes & kHiddenFromVersion6);
}

bool ScriptObject::isPropertyEnumerable(ScriptRuntime& rt, Atom* name) const {
  PropertyRecord* r = findOwn(name, rt.version());
  return r && !(r->attributes & kDontEnum);
}

bool ScriptObject::isPrototypeOf(ScriptRuntime& rt, const ScriptValue& v) {
  ScriptObject* o = v.objectOrClipObject();
  if (!o) return false;
  int steps = 0;
  // The search starts at the object's prototype, so no object is its own prototype.
  for (ScriptObject* p = o->prototype(rt); p; p = p->prototype(rt)) {
    if (p == this) return true;
    if (++steps > rt.limits().prototypeSteps) {
      rt.stopAt(ScriptLimit::PrototypeChain);
      return false;
    }
  }
  return false;
}

bool ScriptObject::setAttributes(Atom* name, int version, uint16_t set, uint16_t clear) {
  PropertyRecord* r = findOwn(name, version);
  if (!r) return false;
  // Bits are cleared before they are set, so a bit in both masks ends set.
  r->attributes = static_cast<uint16_t>((r->attributes & ~clear) | set);
  return true;
}

ScriptObject* globalPrototype(ScriptRuntime& rt, Atom* constructorName) {
  if (!rt.global()) return nullptr;
  // Natively made objects get their prototype whatever the running version
  // may see (Function is hidden from version 5 code, yet its functions have
  // Function.prototype).
  PropertyRecord* record = rt.global()->findOwn(constructorName, rt.version());
  // A constructor defined by a getter is not consulted.
  if (!record || record->accessors) return nullptr;
  ScriptValue proto;
  ScriptObject* c = record->value.objectOrClipObject();
  if (!c || !c->get(rt, names::prototype(), proto, false)) return nullptr;
  return proto.isObject() ? proto.asObject() : nullptr;
}

// ---- collection ----

void ScriptObject::markChildren(GcMarker& marker) const {
  // Marks every value reachable from this object so a collection keeps them.
  for (PropertyRecord* r = first_; r; r = r->next) {
    marker.mark(r->value);
    if (r->accessors) {
      marker.mark(r->accessors->getter);
      marker.mark(r->accessors->setter);
    }
  }
  if (watches_) {
    for (const Watch& w : *watches_) {
      marker.mark(w.callback);
      marker.mark(w.userData);
    }
  }
  if (function_) function_->scope.markChildren(marker);
  for (const ScriptValue& v : interfaces_) marker.mark(v);
  marker.mark(primitive_);
  marker.mark(home_);
  if (native_) native_->markChildren(marker);
}

void ScriptObject::empty() {
  // Values are moved out first and released last, so that objects freed in
  // turn never see this one half emptied.
  std::vector<ScriptValue> released;
  while (first_) {
    PropertyRecord* r = first_;
    released.push_back(std::move(r->value));
    if (r->accessors) {
      released.push_back(std::move(r->accessors->getter));
      released.push_back(std::move(r->accessors->setter));
      r->accessors.reset();
    }
    unlinkRecord(r);
  }
  table_.clear();
  if (watches_) {
    for (Watch& w : *watches_) {
      released.push_back(std::move(w.callback));
      released.push_back(std::move(w.userData));
    }
    watches_.reset();
  }
  for (ScriptValue& v : interfaces_) released.push_back(std::move(v));
  interfaces_.clear();
  released.push_back(std::move(primitive_));
  // Locals are destroyed in reverse order, so native and function data go first and the gathered
  // values last, when this object holds nothing more.
  std::unique_ptr<FunctionData> function = std::move(function_);
  std::unique_ptr<NativeData> native = std::move(native_);
  flags_ = 0;
  // Clearing the flags also clears kHasAccessors, so put's search skips the emptied object.
  eventMask_ = 0;
}

}  // namespace lumora
