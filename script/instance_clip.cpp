/*
 * Links a display-list instance to the script engine. At construction the clip creates a script
 * object in the runtime heap and registers itself as that object's owner clip. On destruction it
 * detaches and gives that ownership up. Frame queries and navigation go to the instance's timeline
 * and give 0, -1 or nothing when there is none. A level root is an instance whose parent has no
 * parent, and it ends the upward walks, so paths and root lookups stop at a level.
 */
#include "script/instance_clip.h"

#include "core/character.h"
#include "core/clip_events.h"
#include "core/movie.h"
#include "core/timeline.h"
#include "core/timeline_control.h"
#include "script/script_object.h"
#include "script/script_runtime.h"

namespace lumora {
namespace {

// Clip property numbers this clip answers itself.
enum ClipProperty : int {
  kPropCurrentFrame = 4,
  kPropTotalFrames = 5,
  kPropVisible = 7,
  kPropFramesLoaded = 12,
  kPropName = 13,
};

bool isLevelRoot(const Instance& i) { return i.parent && !i.parent->parent; }

}  // namespace

InstanceClip::InstanceClip(ScriptRuntime& rt, Instance& instance) : rt_(rt), instance_(instance) {
  object_ = rt.heap().create(rt.global());
  if (object_) object_->setOwnerClip(this);
}

InstanceClip::~InstanceClip() {
  detachHandle();
  if (object_) object_->releaseOwnerClip();
}

InstanceClip* InstanceClip::of(InstanceObject* object) { return dynamic_cast<InstanceClip*>(object); }

InstanceClip* InstanceClip::of(Instance* instance) { return instance ? of(instance->object) : nullptr; }

bool InstanceClip::hasHandler(uint32_t eventBit) const {
  const char* name = clipEventHandlerName(eventBit);
  if (!name || !object_) return false;
  ScriptValue handler;
  // The handler is looked up by its event name on the clip's own object, and only a function value
  // counts.
  object_->get(rt_, Atom::intern(name).get(), handler, false);
  return handler.isObject() && handler.asObject()->isFunction();
}

std::string InstanceClip::dotPath() const {
  std::string path;
  for (const Instance* i = &instance_; i && i->parent; i = i->parent) {
    // Names are prepended on the way up. For example, clip "b" inside "a" on level 0 gives
    // "_level0.a.b", and an unnamed clip shows as "?".
    if (isLevelRoot(*i)) return "_level" + std::to_string(i->depth) + path;
    path.insert(0, "." + (i->name.empty() ? std::string("?") : i->name));
  }
  // This is reached only when the walk meets a parentless instance before any level root; for the
  // stage root itself the path is "".
  return path;
}

ClipKind InstanceClip::kind() const {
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
  return 7;
}

// Scripts see no parent for a level root, even though its instance has one.
MovieClip* InstanceClip::parentClip() { return isLevelRoot(instance_) ? nullptr : of(instance_.parent); }

MovieClip* InstanceClip::rootClip() {
  Instance* i = &instance_;
  while (i->parent && !isLevelRoot(*i)) i = i->parent;
  InstanceClip* root = of(i);
  // Falls back to this clip when the level root carries no clip object.
  return root ? root : this;
}

int32_t InstanceClip::currentFrame() {
  return instance_.timeline && instance_.timeline->currentFrame > 0 ? instance_.timeline->currentFrame : 0;
}

int32_t InstanceClip::frameCount() { return instance_.timeline ? instance_.timeline->frameCount : 0; }

int32_t InstanceClip::framesLoaded() {
  Timeline* t = instance_.timeline;
  if (!t) return -1;
  // A level timeline reports its movie's loaded count. Any other timeline reports frameCount - 1,
  // so 10 frames gives 9, which getProperty shows as 10.
  if (isLevelTimeline(*t) && t->movie) return t->movie->framesLoaded;
  return t->frameCount - 1;
}

void InstanceClip::gotoFrame(int32_t frame, bool play) {
  if (!instance_.timeline) return;
  lumora::gotoFrame(*instance_.timeline, frame);
  if (play) lumora::play(*instance_.timeline, false);
}

int32_t InstanceClip::frameOfLabel(std::string_view label) {
  if (!instance_.timeline) return -1;
  // The label is copied because a string_view need not be null-terminated, and findLabel takes a C
  // string.
  return findLabel(*instance_.timeline, std::string(label).c_str(), 0);
}

void InstanceClip::play() {
  if (instance_.timeline) lumora::play(*instance_.timeline, false);
}

void InstanceClip::stop() {
  if (instance_.timeline) lumora::stop(*instance_.timeline);
}

bool InstanceClip::getProperty(int index, ScriptValue& out) {
  switch (index) {
    // Frames here count from 0 and the property counts from 1, so frame 4 reads as 5. A clip
    // without a timeline reads 1.
    case kPropCurrentFrame: out = ScriptValue::number(currentFrame() + 1); return true;
    case kPropTotalFrames: out = ScriptValue::number(frameCount()); return true;
    case kPropVisible: out = ScriptValue::boolean(instance_.visible); return true;
    case kPropFramesLoaded: out = ScriptValue::number(framesLoaded() + 1); return true;
    case kPropName:
      out = ScriptValue::string(ScriptString::make(instance_.name, movieVersion()));
      return true;
    // Other property numbers are left for the caller to answer.
    default: return false;
  }
}

}  // namespace lumora
