/*
 * Attaches script classes to clips. registerClipClass keeps a constructor per export name in the
 * registry that scripts() hands out. bindClipClass, run once per clip, uses classOf to pick a
 * constructor. If it finds one, constructOn runs it on the clip, with the construct event and the
 * pending init object handled in its callback before the body. If not, it links sprites to
 * MovieClip.prototype and fires construct and init directly. During binding the runtime's code
 * version is switched to the clip's movie and then restored. A ClipHandle reference is checked
 * after each script step, because script may remove the clip.
 */
#include "bindings/clip_classes.h"

#include "core/movie/character.h"
#include "core/stage/clip_events.h"
#include "core/player/player.h"
#include "core/stage/timeline.h"
#include "core/stage/timeline_control.h"
#include "bindings/clip_properties.h"
#include "script/vm/common_names.h"
#include "script/vm/conversions.h"
#include "script/vm/function_object.h"
#include "bindings/instance_clip.h"
#include "bindings/player_scripts.h"
#include "script/vm/native_arguments.h"
#include "script/vm/script_object.h"

namespace lumora {
namespace {

// A member of the clip's _global. A clip bound before any script of its
// movie ran (a field placed on the first frame) finds it made here.
ScriptValue globalMember(InstanceClip& clip, const char* name) {
  ScriptRuntime& rt = clip.runtime();
  ScriptObject* global = clip.scripts().globalFor(&clip);
  // Falls back to the runtime's own global when the clip's scripts have no _global for it.
  if (!global) global = rt.global();
  ScriptValue v;
  if (global) global->get(rt, Atom::intern(name).get(), v, false);
  return v;
}

// The constructor a clip binds to, or undefined; `movieClipKind` tells
// whether a clip without one takes MovieClip.prototype.
ScriptValue classOf(InstanceClip& clip, bool& movieClipKind) {
  ScriptRuntime& rt = clip.runtime();
  const Instance& i = clip.instance();
  movieClipKind = false;
  if (!i.character) return ScriptValue();
  const char* builtIn = nullptr;
  // Buttons, text fields and videos bind to the global constructor named after their kind. Sprites
  // and loaded movies bind to the class registered under their export name. Every other kind binds
  // to nothing.
  switch (i.character->kind) {
    case CharacterKind::Button: builtIn = "Button"; break;
    case CharacterKind::EditText: builtIn = "TextField"; break;
    case CharacterKind::Video: builtIn = "Video"; break;
    case CharacterKind::Sprite:
    case CharacterKind::LoadedMovie: {
      movieClipKind = true;
      const char* symbol = i.character->exportName;
      // An unexported sprite has no class, but movieClipKind is already set, so it still takes
      // MovieClip.prototype.
      if (!symbol) return ScriptValue();
      ScriptValue ctor;
      ScriptObject* registry = clip.scripts().registeredClasses(&clip);
      if (registry) registry->get(rt, Atom::intern(symbol).get(), ctor, false);
      return ctor;
    }
    default: return ScriptValue();
  }
  // Built-in kinds bind only when the instance has a name.
  if (i.name.empty()) return ScriptValue();
  ScriptValue ctor = globalMember(clip, builtIn);
  // A global member that is not an object, such as a TextField a script overwrote with a number,
  // gives no constructor.
  return ctor.isObject() ? ctor : ScriptValue();
}

// The construct event: the clip actions for it and "onConstruct", at once.
void fireConstruct(InstanceClip& clip) {
  Instance& i = clip.instance();
  if (!i.timeline) return;
  ActionList now;
  // The entries are collected into `now` instead of being queued, so they run right here in order.
  dispatchEvent(*i.timeline, kClipEventConstruct, 0, false, false, &now);
  ScriptRuntime& rt = clip.runtime();
  RefPtr<ClipHandle> alive(clip.handle());
  for (const ActionEntry& entry : now) {
    // Each entry may remove the clip or abort the runtime, so both are checked before running the
    // next one.
    if (!alive->clip() || rt.aborted()) return;
    // An entry with action bytes runs them. An entry without bytes calls the handler method named
    // for its event.
    if (entry.actions) {
      clip.scripts().interpreter().runList(std::span<const uint8_t>(entry.actions, entry.length), &clip, 0, true);
    } else if (const char* name = clipEventHandlerName(entry.event)) {
      ScriptValue ignored;
      callMethod(rt, ScriptValue::clip(&clip), Atom::intern(name).get(), {}, ignored, &clip);
    }
  }
}

void takeInit(InstanceClip& clip) {
  // The pending value is cleared before copying, so the init object is applied only once.
  ScriptValue init = std::move(clip.pendingInit);
  clip.pendingInit.clear();
  copyInitObject(clip, init);
}

bool definesOnLoad(InstanceClip& clip) { return clip.hasHandler(0x1); }

}  // namespace

bool registerClipClass(ScriptRuntime& rt, MovieClip* caller, const ScriptValue& symbol,
                       const ScriptValue& constructor) {
  InstanceClip* target = InstanceClip::of(caller);
  if (!target) return false;
  ScriptObject* registry = target->scripts().registeredClasses(target);
  if (!registry) return false;
  // The symbol goes through key conversion, so a non-string symbol names the same entry as its
  // text.
  AtomRef name = toKey(rt, symbol);
  if (constructor.isNullish()) {
    registry->remove(rt, name.get());
    return false;
  }
  // A non-function is refused and leaves any earlier registration in place.
  if (!constructor.isObject() || !constructor.asObject()->isFunction()) return false;
  registry->put(rt, name.get(), constructor);
  return true;
}

void copyInitObject(InstanceClip& clip, const ScriptValue& init) {
  ScriptObject* source = init.objectOrClipObject();
  ScriptObject* object = clip.scriptObject();
  if (!source || !object) return;
  ScriptRuntime& rt = clip.runtime();
  // Keeps the source held while the loop runs property setters and puts that may execute script.
  ObjectHold keep(source);
  for (const AtomRef& name : source->enumerate(rt)) {
    ScriptValue v;
    source->get(rt, name.get(), v, false);
    // A name found in the clip-property table goes through setProperty. Any other name is stored
    // as a plain variable on the clip's object.
    const int index = clipPropertyIndex(name->name());
    if (index >= 0) {
      clip.setProperty(index, v);
    } else {
      object->put(rt, name.get(), v);
    }
    // Once the runtime aborts, the remaining properties are skipped.
    if (rt.aborted()) return;
  }
}

void bindClipClass(InstanceClip& clip) {
  if (clip.bound) return;
  // `bound` is set before anything runs, so a nested call during the constructor returns at once.
  // It also stays set when the clip has no script object.
  clip.bound = true;
  ScriptRuntime& rt = clip.runtime();
  ScriptObject* object = clip.scriptObject();
  if (!object) return;
  const CodeVersion saved = rt.code();
  // The code version switch happens after the early return, so every path that switches reaches
  // the restore at the end.
  rt.setCode(CodeVersion::of(clip.movieVersion(), true));
  RefPtr<ClipHandle> alive(clip.handle());
  bool movieClipKind = false;
  ScriptValue ctor = classOf(clip, movieClipKind);
  if (ctor.isObject() && ctor.asObject()->isFunction()) {
    // Measured before the constructor runs, from the timeline's clip actions at binding time.
    const bool hadClipActions = clip.instance().timeline && !clip.instance().timeline->clipActions.empty();
    // The callback runs after the prototype links are set and before the constructor body. It
    // fires construct, then copies init only if the clip still exists.
    constructOn(rt, ctor, ScriptValue::clip(&clip), {}, &clip, [&] {
      fireConstruct(clip);
      if (alive->clip()) takeInit(clip);
    });
    // A class that defines onLoad hears about its own load.
    if (alive->clip() && movieClipKind && !hadClipActions && definesOnLoad(clip) && clip.instance().timeline) {
      ActionEntry call;
      call.timeline = clip.instance().timeline;
      call.method = clipEventIndex(0x1);
      call.owner = &clip;
      call.event = 0x1;
      // Goes on the frame queue with the clip's movie version rather than being called here.
      clip.player().displayList().queues().append(QueueKind::Frame, call, clip.movieVersion());
    }
  } else {
    if (movieClipKind) {
      ScriptValue mc = globalMember(clip, "MovieClip");
      ScriptValue proto;
      // A MovieClip global that is not an object, or one without an object prototype, leaves the
      // clip's prototype unchanged.
      if (ScriptObject* f = mc.objectOrClipObject()) f->get(rt, names::prototype(), proto, false);
      if (proto.isObject()) object->setPrototype(rt, proto);
    }
    // Construct and init run even when no class is bound.
    fireConstruct(clip);
    if (alive->clip()) takeInit(clip);
  }
  rt.setCode(saved);
}

}  // namespace lumora
