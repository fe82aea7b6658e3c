#pragma once
// The movie clip that scripts see for a display-list instance: the core's
// InstanceObject and the script engine's MovieClip in one, holding the
// instance's script object for exactly as long as the instance lives.
//
// Scale and rotation. Scripts read back the x and y scale and the rotation
// they wrote, although the matrix can only hold 16.16 approximations, so
// the clip keeps them as doubles beside the matrix they were made for. When
// anything else changes the matrix (the timeline, a drag), they are derived
// again from the new matrix on the next read.
#include <string>
#include <string_view>

#include "base/geometry.h"
#include "core/stage/instance.h"
#include "core/stage/instance_object.h"
#include "script/vm/movie_clip.h"
#include "script/vm/script_value.h"

namespace lumora {

class Player;
class PlayerScripts;
class ScriptRuntime;
class ScriptObject;

// Instance and special names: exact from version 7, ASCII case-insensitive
// before.
bool sameInstanceName(std::string_view a, std::string_view b, int version);
inline bool sameSpecialName(std::string_view a, std::string_view b, int version) {
  return sameInstanceName(a, b, version);
}

class InstanceClip final : public InstanceObject, public MovieClip {
 public:
  InstanceClip(PlayerScripts& scripts, Instance& instance);
  ~InstanceClip() override;

  Instance& instance() { return instance_; }
  const Instance& instance() const { return instance_; }
  PlayerScripts& scripts() { return scripts_; }
  Player& player();
  ScriptRuntime& runtime() { return rt_; }

  // The clip of an instance, of an object or of a clip value, or null.
  static InstanceClip* of(Instance* instance);
  static InstanceClip* of(InstanceObject* object);
  static InstanceClip* of(MovieClip* clip) { return dynamic_cast<InstanceClip*>(clip); }
  static InstanceClip* ofObject(ScriptObject* object);

  // Path walking: the parent clip (none above a level root), the root as
  // _root sees it, and the first child in depth order that paths can name.
  InstanceClip* parentInstanceClip();
  InstanceClip* rootFor(bool ignoreLockroot);
  InstanceClip* childNamed(std::string_view name, int version);
  // True while the instance is being unloaded or removed.
  bool leaving() const { return instance_.removing || instance_.unloaded || instance_.depth < 0; }

  // InstanceObject: the settings buttons and focus read, from the object.
  bool hasHandler(uint32_t eventBit) const override;
  bool enabled() const override;
  int trackAsMenu() const override;
  bool useHandCursor() const override;
  int tabEnabled() const override;
  bool tabChildren() const override;
  Instance* hitArea() const override;

  // MovieClip
  std::string dotPath() const override;
  ScriptObject* scriptObject() override { return object_; }
  ClipKind kind() const override;
  int movieVersion() const override;
  MovieClip* parentClip() override;
  void childInstanceNames(std::vector<std::string>& names) override;
  MovieClip* rootClip() override;
  bool getSpecialName(Atom* name, const CodeVersion& code, ScriptValue& out) override;
  bool setSpecialName(Atom* name, const ScriptValue& value, const CodeVersion& code) override;
  int32_t currentFrame() override;
  int32_t frameCount() override;
  int32_t framesLoaded() override;
  void gotoFrame(int32_t frame, bool play) override;
  int32_t frameOfLabel(std::string_view label) override;
  void play() override;
  void stop() override;
  bool getProperty(int index, ScriptValue& out) override;
  void setProperty(int index, const ScriptValue& value) override;
  int32_t depth() override { return instance_.depth; }
  void duplicate(std::string_view name, int32_t depth) override;
  void remove() override;

  // _lockroot: _root stops here for code of version-7 movies.
  bool lockroot() const { return lockroot_; }
  void setLockroot(bool on) { lockroot_ = on; }

  // The init object of attachMovie or duplicateMovieClip, copied onto the
  // object when the class binding runs; the binding ran once `bound`.
  ScriptValue pendingInit;
  // A value the instance's own state refers to (a text field's style
  // sheet), kept alive as long as the clip.
  ScriptValue keptValue;
  bool bound = false;

  // Scale and rotation as scripts see them (see the file comment).
  struct Transform {
    double xscale = 100, yscale = 100, rotation = 0, skew = 0;
  };
  const Transform& transform();
  // Stores the values and rebuilds the matrix from them.
  void setTransform(const Transform& t);
  // A new matrix: marks the instance script-transformed and changed.
  void setMatrix(const Matrix& m);
  void setColorTransform(const ColorTransform& cx);

 private:
  void rename(const ScriptValue& value);
  bool readScaled(int index, ScriptValue& out);
  void writeScaled(int index, double value);
  void setSize(int index, double pixels);
  void releaseInputOnHide();

  PlayerScripts& scripts_;
  ScriptRuntime& rt_;
  Instance& instance_;
  ScriptObject* object_;
  bool lockroot_ = false;
  Transform transform_;
  Matrix transformMatrix_;
  bool transformValid_ = false;
};

}  // namespace lumora
