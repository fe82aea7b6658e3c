#pragma once
// What the script engine sees of a display-list instance. The display list
// lives below the script engine, so the player supplies an implementation of
// this interface for each clip that scripts can reach; values refer to the
// clip through a ClipHandle, which outlives the clip and then reads as no
// clip.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/vm/ref_ptr.h"

namespace lumora {

class Atom;
class ScriptObject;
class ScriptValue;
class ClipHandle;
struct CodeVersion;

enum class ClipKind : uint8_t { Sprite, EditText, Button, Video };

class MovieClip {
 public:
  virtual ~MovieClip();

  // The target path in dot syntax, for example "_level0.menu.button1".
  virtual std::string dotPath() const = 0;
  // The clip's script object, which lives exactly as long as the clip.
  virtual ScriptObject* scriptObject() = 0;
  virtual ClipKind kind() const { return ClipKind::Sprite; }
  // Version of the movie that holds the clip.
  virtual int movieVersion() const = 0;
  virtual MovieClip* parentClip() { return nullptr; }
  // The instance names of the named child instances, in the order
  // enumeration pushes them (a clip without children has none).
  virtual void childInstanceNames(std::vector<std::string>& names) {}
  // The root clip as _root sees it (stopping at a locked root).
  virtual MovieClip* rootClip() { return this; }
  // The clip's special names (_parent, _root, _levelN, child instances,
  // clip properties), consulted when a get reaches the clip's object.
  virtual bool getSpecialName(Atom* name, const CodeVersion& code, ScriptValue& out) { return false; }
  // Assignment to a clip property name (_x ...) or a bound field's scroll;
  // false when the name is an ordinary variable.
  virtual bool setSpecialName(Atom* name, const ScriptValue& value, const CodeVersion& code) { return false; }

  // Timeline control of the frame opcodes; frames are 0-based. The
  // defaults belong to a clip without a timeline: nothing happens.
  virtual int32_t currentFrame() { return 0; }
  virtual int32_t frameCount() { return 0; }
  // The highest frame index whose data has arrived.
  virtual int32_t framesLoaded() { return frameCount() - 1; }
  virtual void gotoFrame(int32_t frame, bool play) {}
  // The first frame whose label matches (ASCII case-insensitive), or -1.
  virtual int32_t frameOfLabel(std::string_view label) { return -1; }
  virtual void play() {}
  virtual void stop() {}

  // The numbered clip properties of A_GET_PROPERTY and A_SET_PROPERTY.
  virtual bool getProperty(int index, ScriptValue& out) { return false; }
  virtual void setProperty(int index, const ScriptValue& value) {}
  // Depth as scripts number it (timeline depths below 16384).
  virtual int32_t depth() { return 0; }
  virtual void duplicate(std::string_view name, int32_t depth) {}
  virtual void remove() {}

  // The handle shared by every value that refers to this clip.
  ClipHandle* handle();

 protected:
  // Implementations call this when the clip is removed, before the script
  // object goes: values that still refer to the clip then read as no clip.
  void detachHandle();

 private:
  RefPtr<ClipHandle> handle_;
};

class ClipHandle {
 public:
  MovieClip* clip() const { return clip_; }

  void retain() { ++refs_; }
  void release() {
    if (--refs_ == 0) delete this;
  }

 private:
  friend class MovieClip;
  explicit ClipHandle(MovieClip* clip) : clip_(clip) {}
  MovieClip* clip_;
  uint32_t refs_ = 0;
};

}  // namespace lumora
