#include "script/vm/variables.h"

#include "script/vm/movie_clip.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

ScriptObject* targetObject(const NameScope& scope) {
  return scope.target ? scope.target->scriptObject() : nullptr;
}

// A name with a path prefix: dot syntax (not in version-4 timeline code) or
// slash syntax with a colon before the variable. Splits at the last
// separator; false for plain names.
bool splitPath(const ScriptRuntime& rt, std::string_view name, std::string_view& prefix, std::string_view& last) {
  size_t colon = name.rfind(':');
  size_t dot = rt.code().belowFive ? std::string_view::npos : name.rfind('.');
  size_t cut = colon == std::string_view::npos ? dot : dot == std::string_view::npos ? colon : std::max(colon, dot);
  if (cut == std::string_view::npos) return false;
  prefix = name.substr(0, cut);
  last = name.substr(cut + 1);
  return true;
}

// The scope objects of one lookup, innermost first, kept in place so that
// a lookup allocates nothing: one per chain entry at most, or the target
// and _global.
class ScopeObjectList {
 public:
  void push_back(ScriptObject* o) { items_[count_++] = o; }
  ScriptObject* const* begin() const { return items_; }
  ScriptObject* const* end() const { return items_ + count_; }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  ScriptObject* operator[](size_t i) const { return items_[i]; }

 private:
  ScriptObject* items_[ScopeChain::kMaxEntries + 2];
  size_t count_ = 0;
};

ScriptObject* resolvePrefix(ScriptRuntime& rt, const ScopeObjectList& objects, std::string_view prefix) {
  for (ScriptObject* o : objects)
    if (ScriptObject* r = rt.paths().resolvePrefix(rt, o, prefix)) return r;
  return nullptr;
}

// Whether o's prototype chain supplies a getter/setter pair for the name.
bool inheritsAccessors(ScriptRuntime& rt, ScriptObject* o, Atom* name) {
  int steps = 0;
  for (ScriptObject* p = o->prototype(rt); p; p = p->prototype(rt)) {
    if (++steps > rt.limits().prototypeSteps) {
      rt.stopAt(ScriptLimit::PrototypeChain);
      return false;
    }
    if (!p->hasAccessors()) continue;
    PropertyRecord* r = p->findOwn(name, rt.version());
    if (r && r->accessors) return true;
  }
  return false;
}

void fillScopeObjects(ScriptRuntime& rt, const NameScope& scope, ScopeObjectList& objects) {
  ScriptObject* target = targetObject(scope);
  if (rt.code().belowFive) {
    if (target) objects.push_back(target);
    return;
  }
  if (!scope.chain || scope.chain->empty()) {
    if (target) objects.push_back(target);
    if (rt.global()) objects.push_back(rt.global());
    return;
  }
  const ScopeChain& chain = *scope.chain;
  const size_t n = chain.size();
  for (size_t k = n; k-- > 0;) {
    // The entry just inside the outermost (normally the timeline clip) is
    // the current target, so A_SET_TARGET moves where names are found.
    // Calls made by the player with no target (interval callbacks) keep the
    // clip of the chain.
    if (n >= 3 && k == 1 && !rt.registering && target) {
      objects.push_back(target);
      continue;
    }
    if (ScriptObject* o = chain.resolve(rt, k)) objects.push_back(o);
  }
}

}  // namespace

std::vector<ScriptObject*> scopeObjects(ScriptRuntime& rt, const NameScope& scope) {
  ScopeObjectList objects;
  fillScopeObjects(rt, scope, objects);
  return std::vector<ScriptObject*>(objects.begin(), objects.end());
}

ScriptValue lookupVariable(ScriptRuntime& rt, const NameScope& scope, std::string_view name, Atom* known) {
  ScopeObjectList objects;
  fillScopeObjects(rt, scope, objects);
  // 1. A slash path without dots or colons names a clip.
  if (!rt.code().belowFive && name.find('/') != std::string_view::npos &&
      name.find_first_of(".:") == std::string_view::npos) {
    if (MovieClip* clip = rt.paths().resolveClipPath(rt, targetObject(scope), name)) return ScriptValue::clip(clip);
  }
  // 2. A path prefix names the object the last part is read from.
  std::string_view prefix, last;
  if (splitPath(rt, name, prefix, last)) {
    ScriptValue v;
    if (ScriptObject* o = resolvePrefix(rt, objects, prefix)) o->get(rt, Atom::intern(last).get(), v, true);
    return v;
  }
  // 3. The first scope object that has the name.
  AtomRef atom = known ? AtomRef(known) : Atom::intern(name);
  for (ScriptObject* o : objects) {
    ScriptValue v;
    if (o->get(rt, atom.get(), v, true)) return v;
    if (rt.aborted()) break;
  }
  return ScriptValue();
}

void setVariable(ScriptRuntime& rt, const NameScope& scope, std::string_view name, const ScriptValue& value) {
  ScopeObjectList objects;
  fillScopeObjects(rt, scope, objects);
  std::string_view prefix, last;
  if (splitPath(rt, name, prefix, last)) {
    if (ScriptObject* o = resolvePrefix(rt, objects, prefix)) {
      AtomRef atom = Atom::intern(last);
      MovieClip* clip = o->ownerClip();
      if (!clip || !clip->setSpecialName(atom.get(), value, rt.code())) o->put(rt, atom.get(), value);
    }
    return;
  }
  if (objects.empty()) return;
  AtomRef atom = Atom::intern(name);
  // _global (the outermost entry of a longer list) is never written by name.
  const size_t searchable = objects.size() > 1 ? objects.size() - 1 : 1;
  for (size_t i = 0; i < searchable; ++i) {
    ScriptObject* o = objects[i];
    if (MovieClip* clip = o->ownerClip(); clip && clip->setSpecialName(atom.get(), value, rt.code())) return;
    if (o->findVisible(atom.get(), rt.version()) || inheritsAccessors(rt, o, atom.get())) {
      o->put(rt, atom.get(), value);
      return;
    }
    if (rt.aborted()) return;
  }
  // Nobody has it: a new variable of the entry just inside _global.
  objects[searchable - 1]->put(rt, atom.get(), value);
}

bool deleteVariable(ScriptRuntime& rt, const NameScope& scope, std::string_view name) {
  AtomRef atom = Atom::intern(name);
  ScopeObjectList objects;
  fillScopeObjects(rt, scope, objects);
  for (ScriptObject* o : objects)
    if (o->findVisible(atom.get(), rt.version())) return o->remove(rt, atom.get());
  return false;
}

}  // namespace lumora
