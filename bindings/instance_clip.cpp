/*
 * Ties a display-list instance to the script engine. The constructor creates the instance's script
 * object and links it back to the clip, and the destructor unlinks it. The path methods (parent,
 * root, named children) let scripts reach other clips, and getSpecialName tries them together with
 * levels and clip properties in a fixed order. The core reads button and focus settings back from
 * properties on that object. The frame methods work only when the instance has a timeline.
 */
#include "bindings/instance_clip.h"

#include "base/ascii_text.h"
#include "core/movie/character.h"
#include "core/stage/clip_events.h"
#include "core/stage/instance_paths.h"
#include "core/movie/level_target.h"
#include "core/movie/movie.h"
#include "core/player/player.h"
#include "core/stage/timeline.h"
#include "core/stage/timeline_control.h"
#include "bindings/clip_properties.h"
#include "script/vm/conversions.h"
#include "bindings/player_scripts.h"
#include "script/vm/script_host.h"
#include "script/vm/script_object.h"
#include "script/vm/script_runtime.h"

namespace lumora {
namespace {

// Kinds that paths and special names can reach (video displays cannot).
bool reachableByName(const Instance& i) {
  // An instance with no script object or character, or with a negative depth, can never be named.
  // Beyond that, only sprites, loaded movies, edit texts and buttons can.
  if (!i.object || !i.character || i.depth < 0) return false;
  switch (i.character->kind) {
    case CharacterKind::Sprite:
    case CharacterKind::LoadedMovie:
    case CharacterKind::EditText:
    case CharacterKind::Button:
      return true;
    default:
      return false;
  }
}

// A clip setting read from the object (or its prototypes): 1 or 0, or -1
// when no script gave one.
int setting(ScriptRuntime& rt, ScriptObject* object, const char* name) {
  ScriptValue v;
  if (object) object->get(rt, Atom::intern(name).get(), v, false);
  // v stays undefined when there is no object or no value, which gives -1. Any other value is
  // converted with toBoolean.
  return v.isUndefined() ? -1 : toBoolean(rt, v) ? 1 : 0;
}

}  // namespace

bool sameInstanceName(std::string_view a, std::string_view b, int version) {
  // "Ball" and "ball" are different names from version 7 on but the same name before it.
  return version >= 7 ? a == b : equalsIgnoringCase(a, b);
}

InstanceClip::InstanceClip(PlayerScripts& scripts, Instance& instance)
    : scripts_(scripts), rt_(scripts.runtime()), instance_(instance) {
  object_ = rt_.heap().create(rt_.global());
  // The link back to the clip is what lets ofObject find the clip from its script object.
  if (object_) object_->setOwnerClip(this);
}

InstanceClip::~InstanceClip() {
  detachHandle();
  if (object_) object_->releaseOwnerClip();
}

Player& InstanceClip::player() { return scripts_.player(); }

// The cast gives null for every InstanceObject that is not an InstanceClip.
InstanceClip* InstanceClip::of(InstanceObject* object) { return dynamic_cast<InstanceClip*>(object); }

InstanceClip* InstanceClip::of(Instance* instance) { return instance ? of(instance->object) : nullptr; }

InstanceClip* InstanceClip::ofObject(ScriptObject* object) {
  return object ? of(object->ownerClip()) : nullptr;
}

// ---- paths ----

InstanceClip* InstanceClip::parentInstanceClip() { return isLevelRoot(instance_) ? nullptr : of(instance_.parent); }

// _root stops early at a locked root of a version-7 movie.
InstanceClip* InstanceClip::rootFor(bool ignoreLockroot) {
  Instance* i = &instance_;
  // The walk stops at a level root or at an instance with no parent. The lockroot test starts at
  // this clip itself, so the nearest locked clip of a version-7 movie wins.
  while (i->parent && !isLevelRoot(*i)) {
    if (!ignoreLockroot) {
      InstanceClip* clip = of(i);
      if (clip && clip->lockroot_ && clip->movieVersion() >= 7) return clip;
    }
    i = i->parent;
  }
  InstanceClip* root = of(i);
  // If the top instance has no clip, this clip is its own root.
  return root ? root : this;
}

InstanceClip* InstanceClip::childNamed(std::string_view name, int version) {
  for (Instance* child = instance_.firstChild; child; child = child->next) {
    // Children are tried in list order, and the first reachable match wins.
    if (reachableByName(*child) && sameInstanceName(child->name, name, version)) return of(child);
  }
  return nullptr;
}

std::string InstanceClip::dotPath() const { return lumora::dotPath(instance_); }

MovieClip* InstanceClip::parentClip() { return parentInstanceClip(); }

MovieClip* InstanceClip::rootClip() { return rootFor(false); }

void InstanceClip::childInstanceNames(std::vector<std::string>& names) {
  for (Instance* child = instance_.firstChild; child; child = child->next) {
    // Unnamed children are left out because no path can name them.
    if (reachableByName(*child) && !child->name.empty()) names.push_back(child->name);
  }
}

// In the order special names are tried: _global, _parent, _root, _level N,
// child instances, clip properties. Clips of a movie the running code may
// not reach are not found.
bool InstanceClip::getSpecialName(Atom* atom, const CodeVersion& code, ScriptValue& out) {
  const std::string_view name = atom->name();
  const int version = code.version;
  if (name.empty()) return false;
  // Before version 6, "_global" is not special and falls through to the children and properties.
  // If global is null, the result is false even though out was set.
  if (version >= 6 && sameSpecialName(name, "_global", version)) {
    out = ScriptValue::object(rt_.global());
    return rt_.global() != nullptr;
  }
  if (sameSpecialName(name, "_parent", version)) {
    InstanceClip* parent = parentInstanceClip();
    if (!parent || !rt_.host().mayReach(parent)) return false;
    out = ScriptValue::clip(parent);
    return true;
  }
  if (sameSpecialName(name, "_root", version)) {
    InstanceClip* root = rootFor(false);
    if (!rt_.host().mayReach(root)) return false;
    out = ScriptValue::clip(root);
    return true;
  }
  int32_t level = 0;
  if (parseLevelTarget(name, version, true, &level)) {
    // Levels at or above kFirstInternalLevel are never found by name.
    Movie* movie = level >= 0 && level < Player::kFirstInternalLevel ? player().findLevel(level) : nullptr;
    InstanceClip* root = movie ? of(movie->root) : nullptr;
    if (!root || !rt_.host().mayReach(root)) return false;
    out = ScriptValue::clip(root);
    return true;
  }
  // A child that exists but cannot be reached falls through to the property lookup instead of
  // failing. A child named like a property, such as "_x", hides that property.
  if (InstanceClip* child = childNamed(name, version); child && rt_.host().mayReach(child)) {
    out = ScriptValue::clip(child);
    return true;
  }
  const int index = clipPropertyIndex(name);
  if (index < 0) return false;
  getProperty(index, out);
  return true;
}

bool InstanceClip::setSpecialName(Atom* atom, const ScriptValue& value, const CodeVersion& code) {
  // Only clip properties can be assigned here. Other names return false and are left to the
  // caller.
  const int index = clipPropertyIndex(atom->name());
  if (index < 0) return false;
  setProperty(index, value);
  return true;
}

// ---- settings the core reads ----

bool InstanceClip::hasHandler(uint32_t eventBit) const {
  const char* name = clipEventHandlerName(eventBit);
  if (!name || !object_) return false;
  ScriptValue handler;
  object_->get(rt_, Atom::intern(name).get(), handler, false);
  // A handler counts only when the property holds a function object.
  return handler.isObject() && handler.asObject()->isFunction();
}

// A missing setting (-1) counts as true here, so only an explicit false disables the clip.
// useHandCursor and tabChildren work the same way.
bool InstanceClip::enabled() const { return setting(rt_, object_, "enabled") != 0; }

// trackAsMenu and tabEnabled keep all three states, so the core can tell an unset value from
// false.
int InstanceClip::trackAsMenu() const { return setting(rt_, object_, "trackAsMenu"); }

bool InstanceClip::useHandCursor() const { return setting(rt_, object_, "useHandCursor") != 0; }

int InstanceClip::tabEnabled() const { return setting(rt_, object_, "tabEnabled"); }

bool InstanceClip::tabChildren() const { return setting(rt_, object_, "tabChildren") != 0; }

Instance* InstanceClip::hitArea() const {
  ScriptValue v;
  if (object_) object_->get(rt_, Atom::intern("hitArea").get(), v, false);
  InstanceClip* area = of(v.asClip());
  // A hitArea that names the clip itself is ignored.
  return area && area != this ? &area->instance_ : nullptr;
}

// ---- kind and timeline ----

ClipKind InstanceClip::kind() const {
  // Instances with no character, loaded movies and every other kind count as sprites.
  if (!instance_.character) return ClipKind::Sprite;
  switch (instance_.character->kind) {
    case CharacterKind::Button: return ClipKind::Button;
    case CharacterKind::EditText: return ClipKind::EditText;
    case CharacterKind::Video: return ClipKind::Video;
    default: return ClipKind::Sprite;
  }
}

int InstanceClip::movieVersion() const {
  if (instance_.timeline && instance_.timeline->movie) return instance_.timeline->movie->version;
  if (instance_.character && instance_.character->movie) return instance_.character->movie->version;
  // The timeline's movie comes first, then the character's movie, and 7 is used when there is
  // neither.
  return 7;
}

int32_t InstanceClip::currentFrame() {
  // Frames of 0 or below read as 0.
  return instance_.timeline && instance_.timeline->currentFrame > 0 ? instance_.timeline->currentFrame : 0;
}

int32_t InstanceClip::frameCount() { return instance_.timeline ? instance_.timeline->frameCount : 0; }

int32_t InstanceClip::framesLoaded() {
  Timeline* t = instance_.timeline;
  if (!t) return -1;
  // A level timeline reports at most frameCount - 1. For example, 10 frames with 4 loaded gives 4,
  // and a fully loaded movie gives 9. Other timelines always report frameCount - 1.
  if (isLevelTimeline(*t) && t->movie) return std::min(t->movie->framesLoaded, t->frameCount - 1);
  return t->frameCount - 1;
}

void InstanceClip::gotoFrame(int32_t frame, bool play) {
  if (!instance_.timeline) return;
  lumora::gotoFrame(*instance_.timeline, frame);
  if (play) lumora::play(*instance_.timeline, false);
}

int32_t InstanceClip::frameOfLabel(std::string_view label) {
  if (!instance_.timeline) return -1;
  // The label is copied so that findLabel gets a null-terminated string.
  return findLabel(*instance_.timeline, std::string(label).c_str(), 0);
}

void InstanceClip::play() {
  if (instance_.timeline) lumora::play(*instance_.timeline, false);
}

void InstanceClip::stop() {
  if (instance_.timeline) lumora::stop(*instance_.timeline);
}

}  // namespace lumora
